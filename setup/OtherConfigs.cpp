/*
 * Collects the device selectors of the jobs in udevmon's other YAML configurations.
 * ReadOtherConfigs takes the paths from ConfigPaths, loads a file whole, and passes its documents
 * to ReadJobs, which turns a job's DEVICE into a DeviceSelector through SelectorOf. Errors travel
 * as exceptions and are caught at two levels: in ReadJobs they cost one job, in ReadOtherConfigs
 * the rest of one file. Either way a line in problems tells what was not compared, and reading
 * goes on.
 */
#include "setup/OtherConfigs.h"

#include "setup/InputNames.h"
#include "setup/MachineFiles.h"
#include "setup/UdevmonConfig.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxConfigBytes = 1 << 20;

// The configurations, on the machine, in the order udevmon reads them: the
// folder's files first, then the main one. A folder that is there and cannot
// be listed is told in problems.
std::vector<std::string> ConfigPaths(const std::string& root, std::vector<std::string>* problems)
{
    std::vector<std::string> names;
    const int failure = ListFolder(UnderRoot(root, kUdevmonConfigFolder), &names);
    // A missing folder is an ordinary machine without extra configurations; other failures would
    // hide jobs, so they are told.
    if (failure != 0 && failure != ENOENT)
        problems->push_back(std::string(kUdevmonConfigFolder) + ": " + std::strerror(failure) +
                            "; its configurations were not compared");
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        const std::string path = std::string(kUdevmonConfigFolder) + "/" + name;
        // Setup's own file is skipped, since its jobs would otherwise be compared with themselves.
        if (fs::path(name).extension() == ".yaml" && path != kSetupConfig)
            paths.push_back(path);
    }
    paths.push_back(kUdevmonConfig);
    return paths;
}

// A field's regular expression; throws std::regex_error when it is none.
std::optional<std::string> Pattern(const YAML::Node& device, const char* key)
{
    const YAML::Node field = device[key];
    if (!field)
        return std::nullopt;
    std::string pattern = field.as<std::string>();
    // Compiled only to have the syntax checked: the regex is dropped at once and the text is what
    // the selector keeps. The std::regex_error of a bad pattern passes through SelectorOf to
    // ReadJobs.
    std::regex(pattern, std::regex::ECMAScript);
    return pattern;
}

// A code given by its number; nothing for a name, or a number no code has.
std::optional<unsigned> Number(const std::string& text)
{
    constexpr unsigned kLargestCode = 0xffff;
    // Five digits are enough for 65535 and cannot overflow the sum below. "99999" gets past this
    // test and is refused by the limit at the end.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= kLargestCode ? std::optional<unsigned>(value) : std::nullopt;
}

// A list of alternatives: a name or number each, or a list of them that
// must all be there.
template <typename Named>
std::vector<std::vector<unsigned>> Alternatives(const YAML::Node& list, Named named)
{
    // Digits are tried first, and only other text is looked up as a name. An item that is no
    // scalar makes as() throw, which gives up the whole job.
    const auto value = [&](const YAML::Node& item) -> std::optional<unsigned> {
        const std::string text = item.as<std::string>();
        if (const auto number = Number(text))
            return number;
        return named(text);
    };
    // The outer list holds the alternatives, the inner ones the codes that belong together:
    // [BTN_LEFT, [BTN_RIGHT, 274]] becomes {272} and {273, 274}.
    std::vector<std::vector<unsigned>> sets;
    for (const YAML::Node& item : list) {
        std::vector<unsigned> set;
        if (item.IsSequence()) {
            for (const YAML::Node& member : item) {
                if (const auto code = value(member))
                    set.push_back(*code);
            }
        } else if (const auto code = value(item)) {
            set.push_back(*code);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

// Builds a selector from a DEVICE map; a key that is absent leaves its field unset. One bad field
// throws, so no half-read selector reaches the jobs.
DeviceSelector SelectorOf(const YAML::Node& device)
{
    DeviceSelector selector;
    selector.link = Pattern(device, "LINK");
    selector.name = Pattern(device, "NAME");
    selector.location = Pattern(device, "LOCATION");
    selector.id = Pattern(device, "ID");
    selector.vendor = Pattern(device, "VENDOR");
    selector.product = Pattern(device, "PRODUCT");
    selector.bustype = Pattern(device, "BUSTYPE");
    selector.driverVersion = Pattern(device, "DRIVER_VERSION");
    if (const YAML::Node properties = device["PROPERTIES"])
        selector.properties = Alternatives(properties, PropertyNamed);
    if (const YAML::Node events = device["EVENTS"]) {
        for (const auto& entry : events) {
            const auto type = EventTypeNamed(entry.first.as<std::string>());
            if (!type)
                continue;
            // The code names are looked up within this entry's type, which is why the type has to
            // be known before its list is read.
            selector.events[*type] = Alternatives(
                entry.second, [&](const std::string& name) { return EventCodeNamed(*type, name); });
        }
    }
    return selector;
}

std::string PlaceOf(const std::string& path, const YAML::Mark& mark)
{
    return mark.is_null() ? path : path + ":" + std::to_string(mark.line + 1);
}

void ReadJobs(const std::string& path, const YAML::Node& document, OtherConfigs* configs)
{
    if (!document.IsSequence())
        return;
    for (const YAML::Node& entry : document) {
        const YAML::Node device = entry.IsMap() ? entry["DEVICE"] : YAML::Node();
        // A map lacking either key, such as a CMD entry, selects no device and is passed over.
        if (!device || !entry["JOB"])
            continue;
        // The try is inside the loop so that one unreadable selector leaves the jobs after it to
        // be read. The selector is built before push_back runs, so a throw adds nothing to jobs.
        try {
            configs->jobs.push_back({PlaceOf(path, entry["JOB"].Mark()), SelectorOf(device)});
        } catch (const std::regex_error& error) {
            configs->problems.push_back(PlaceOf(path, device.Mark()) +
                                        ": a field of DEVICE is no regular expression (" +
                                        error.what() + "); this job was not compared");
        } catch (const YAML::Exception& error) {
            configs->problems.push_back(PlaceOf(path, device.Mark()) + ": " + error.msg +
                                        "; this job was not compared");
        }
    }
}

} // namespace

OtherConfigs ReadOtherConfigs(const std::string& root)
{
    OtherConfigs configs;
    for (const std::string& path : ConfigPaths(root, &configs.problems)) {
        std::string text;
        const int failure = ReadFileText(UnderRoot(root, path).string(), kMaxConfigBytes, &text);
        // The main configuration is listed whether or not it exists, and a folder's file may
        // vanish after the listing; neither is a problem to tell.
        if (failure == ENOENT)
            continue;
        // ReadFileText stops one byte past the limit, so a size above it means the text is cut off
        // and must not be parsed.
        if (failure != 0 || text.size() > kMaxConfigBytes) {
            configs.problems.push_back(
                path + ": " +
                (failure != 0 ? std::strerror(failure)
                              : "larger than " + std::to_string(kMaxConfigBytes) + " bytes") +
                "; its jobs were not compared");
            continue;
        }
        try {
            // LoadAll parses the whole text before the loop starts, so a syntax error near the end
            // of a file still leaves none of its jobs in the result.
            for (const YAML::Node& document : YAML::LoadAll(text))
                ReadJobs(path, document, &configs);
        } catch (const YAML::Exception& error) {
            configs.problems.push_back(PlaceOf(path, error.mark) + ": " + error.msg +
                                       "; its jobs were not compared");
        }
    }
    return configs;
}
