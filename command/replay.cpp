// spindrel replay: wheel messages from an events file through the filter.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/Verbs.h"
#include "events/EventLine.h"
#include "inputserver/InputServer.h"
#include "text/SafeText.h"
#include "text/WheelText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Replayed(BInputServerFilter& filter, const WheelEvent& event)
{
    const HostedWheel out = HostWheelMessage(filter, event.dx, event.dy, event.modifiers);
    return WheelLine(WheelPair<float>{event.dx, event.dy}, WheelPair<float>{out.h, out.v});
}

// Runs every line; false when a line was refused or the input could not be
// read, each reported.
bool ReplayStream(Console& console, BInputServerFilter& filter, std::FILE* in,
                  const std::string& name)
{
    bool refused = false;
    char* buffer = nullptr;
    size_t capacity = 0;
    size_t number = 0;
    for (ssize_t length;
         (length = getline(&buffer, &capacity, in)) >= 0 && !console.OutputFailed();) {
        number++;
        std::string_view line(buffer, static_cast<size_t>(length));
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        const ParsedLine parsed = ParseEventLine(line);
        if (parsed.kind == LineKind::Wheel) {
            console.Out(Replayed(filter, parsed.event));
        } else if (parsed.kind == LineKind::Invalid) {
            const Place place{number, parsed.at + 1, line};
            console.Err(
                FormatDiagnostic(name, &place, Severity::Error, parsed.error, console.Colours()));
            refused = true;
        }
    }
    const int readError = std::ferror(in) ? errno : 0;
    std::free(buffer);
    if (readError != 0) {
        console.Error("cannot read " + Quoted(name), readError);
        return false;
    }
    return !refused;
}

} // namespace

int RunReplay(Invocation& invocation)
{
    Console& console = invocation.console;
    const std::string eventsPath = invocation.operand.value_or("-");
    const SettingsChoice settings = ChooseSettings(invocation.Value("settings"));
    if (settings.path == "-" && eventsPath == "-")
        return UsageError(invocation.verb, "the settings and the events cannot both be standard "
                                           "input; name the events file");

    LoadedFilter file(settings.path);
    const bool settingsUsed = ReportUnusedSettings(console, file, settings);

    File opened;
    std::FILE* in = stdin;
    if (eventsPath != "-") {
        opened.reset(std::fopen(eventsPath.c_str(), "re"));
        if (opened == nullptr) {
            console.Error("cannot open " + Quoted(eventsPath), errno);
            return kExitFailure;
        }
        in = opened.get();
    }
    const bool replayed =
        ReplayStream(console, file.Filter(), in, eventsPath == "-" ? "<stdin>" : eventsPath);
    return replayed && settingsUsed ? kExitOk : kExitFailure;
}
