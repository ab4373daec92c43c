/*
 * Makes the texts setup installs, compares them with what is on disk, and writes or removes them
 * under a root. SetupFiles builds the list from a plan; CheckFile classifies one entry and changes
 * nothing, leaving it to the caller to decide whether WriteSetupFile may replace the file. For
 * removal, FilesToRemove sorts paths into those to delete and those kept, and RemoveSetupFile
 * deletes one. Ownership is read from the files themselves, by the heading IsWrittenBySetup looks
 * for, so no record of earlier runs is needed.
 */
#include "setup/SetupFiles.h"

#include "evdev/EventPump.h"
#include "evdev/LinuxDefaults.h"
#include "setup/MachineFiles.h"
#include "setup/UdevmonConfig.h"
#include "setup/VirtualMouse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The largest file setup reads back: far more than any it writes.
constexpr size_t kMaxReadBytes = 1 << 20;

// False with *error when the file is there and cannot be read; *exists
// false when it is not there.
bool ReadWhole(const fs::path& path, std::string* text, bool* exists, std::string* error)
{
    const int failure = ReadFileText(path.string(), kMaxReadBytes, text);
    *exists = failure != ENOENT;
    if (failure != 0 && failure != ENOENT) {
        *error = path.string() + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool Fail(const fs::path& path, int errorNumber, std::string* error)
{
    *error = path.string() + ": " + std::strerror(errorNumber);
    return false;
}

} // namespace

std::vector<SetupFile> SetupFiles(const SetupPlan& plan, const std::string& intercept,
                                  const std::string& exampleSettings,
                                  std::vector<std::vector<std::string>>* leftOut)
{
    std::vector<SetupFile> files;
    files.push_back({kSetupConfig, UdevmonConfig(plan, intercept)});
    leftOut->clear();
    // Mice are numbered from 1 in the plan's order, as UdevmonConfig numbers them, so the path
    // written here is the one its uinput command names. leftOut gets one entry per mouse, empty or
    // not, to keep its indexes in step with plan.mice.
    for (size_t i = 0; i < plan.mice.size(); i++) {
        const std::string header = std::string(kWrittenBySetup) + "# The virtual mouse of mouse " +
                                   std::to_string(i + 1) +
                                   ", for uinput -c: what the mouse declares,\n"
                                   "# with the wheels spindrel evdev writes.\n";
        VirtualMouse mouse = DescribeVirtualMouse(plan.mice[i].device, header);
        files.push_back({DescriptionPath(static_cast<int>(i + 1)), std::move(mouse.description)});
        leftOut->push_back(std::move(mouse.leftOut));
    }
    files.push_back({kLinuxSettingsPath, exampleSettings, true});
    return files;
}

FileCheck CheckFile(const std::string& root, const SetupFile& file)
{
    std::string text;
    std::string error;
    bool exists = false;
    if (!ReadWhole(UnderRoot(root, file.path), &text, &exists, &error))
        return {FileState::Unreadable, error};
    if (!exists)
        return {FileState::Absent, ""};
    // Compared before ownership is looked at, so an identical file counts as Same whoever wrote
    // it.
    if (text == file.text)
        return {FileState::Same, ""};
    // The settings file belongs to the user from the start, so it is not taken for setup's own
    // even if it begins with the heading.
    if (!file.settings && IsWrittenBySetup(text))
        return {FileState::OurOwn, ""};
    return {FileState::SomeoneElses, ""};
}

bool WriteSetupFile(const std::string& root, const SetupFile& file, std::string* error)
{
    const fs::path path = UnderRoot(root, file.path);
    std::error_code failed;
    fs::create_directories(path.parent_path(), failed);
    if (failed)
        return Fail(path.parent_path(), failed.value(), error);
    // The temporary file is made in the target's own folder because rename cannot cross
    // filesystems. Its name ends in the random part and not in ".yaml".
    std::string temporary = path.string() + ".XXXXXX";
    // mkstemp creates the file for its owner alone; the fchmod below opens it to other readers
    // before it gets its final name.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Fail(path, errno, error);
    // The first failure of the steps is the one told.
    int failure = fchmod(fd, 0644) != 0 ? errno : WriteAll(fd, file.text.data(), file.text.size());
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    // The descriptor is closed whatever happened before, but its error is kept only when no
    // earlier step failed.
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        // After a failure the old file is still in place untouched, and only the temporary copy
        // has to go.
        unlink(temporary.c_str());
        return Fail(path, failure, error);
    }
    return true;
}

std::vector<std::string> StaleDescriptions(const std::string& root,
                                           const std::vector<SetupFile>& files)
{
    // A folder that is not there holds nothing stale.
    std::vector<std::string> names;
    ListFolder(UnderRoot(root, kDescriptionFolder), &names);
    std::vector<std::string> stale;
    for (const std::string& name : names) {
        const std::string path = std::string(kDescriptionFolder) + "/" + name;
        const bool current = std::any_of(files.begin(), files.end(),
                                         [&](const SetupFile& file) { return file.path == path; });
        std::error_code failed;
        std::string text;
        std::string error;
        bool exists = false;
        // Only regular files that carry setup's heading are listed. A user's own file in the
        // folder, or one that cannot be read, is passed over without a message.
        if (!current && fs::is_regular_file(UnderRoot(root, path), failed) &&
            ReadWhole(UnderRoot(root, path), &text, &exists, &error) && exists &&
            IsWrittenBySetup(text))
            stale.push_back(path);
    }
    return stale;
}

Removal FilesToRemove(const std::string& root, const std::string& exampleSettings)
{
    Removal removal;
    // Sorts one path into removal: ours selects the test by heading, otherwise the text must equal
    // the example exactly. An absent file goes into neither list, and an unreadable one is kept
    // with its error.
    const auto consider = [&](const std::string& path, bool ours, const char* whyKept) {
        std::string text;
        std::string error;
        bool exists = false;
        if (!ReadWhole(UnderRoot(root, path), &text, &exists, &error))
            removal.kept.push_back(error);
        else if (exists && (ours ? IsWrittenBySetup(text) : text == exampleSettings))
            removal.files.push_back(path);
        else if (exists)
            removal.kept.push_back(path + ": " + whyKept);
    };
    consider(kSetupConfig, true, "not written by spindrel setup");
    // With an empty list of current files no description counts as current, so the ones setup
    // wrote are all returned.
    for (const std::string& description : StaleDescriptions(root, {}))
        removal.files.push_back(description);
    consider(kLinuxSettingsPath, false,
             "it differs from the example setup writes, so it is kept as yours");
    return removal;
}

bool RemoveSetupFile(const std::string& root, const std::string& path, std::string* error)
{
    const fs::path where = UnderRoot(root, path);
    // A file already gone is the result wanted, so ENOENT counts as success.
    if (unlink(where.c_str()) != 0 && errno != ENOENT)
        return Fail(where, errno, error);
    return true;
}

// Of use only after the descriptions have been removed. The result is ignored, so a folder that
// still holds a user's file simply stays.
void RemoveEmptyDescriptionFolder(const std::string& root)
{
    // rmdir removes nothing but an empty folder.
    rmdir(UnderRoot(root, kDescriptionFolder).c_str());
}
