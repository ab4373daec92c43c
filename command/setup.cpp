// spindrel setup: writes udevmon's configuration for the mice and keyboards
// of this machine, or removes it.
#include "command/Arguments.h"
#include "command/Verbs.h"
#include "setup/ExampleSettings.h"
#include "setup/InputDevices.h"
#include "setup/MachineFiles.h"
#include "setup/OtherConfigs.h"
#include "setup/SetupFiles.h"
#include "setup/SetupPlan.h"
#include "setup/UdevmonConfig.h"
#include "text/SafeText.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// Told after a real write and after a real removal alike; kUndo joins it only after a write.
const char* const kNextStep = "next: sudo systemctl restart udevmon\n";
const char* const kUndo = "to undo: sudo spindrel setup --remove\n";

// What the files and the report need of one run.
struct SetupRun
{
    // A reference, so a SetupRun must not outlive the invocation it was made from.
    Console& console;
    std::string root; // "" for this machine
    bool dryRun;
    // Lets CheckFiles accept a file in the way that setup did not write. It overrides neither an
    // unreadable file nor the keeping of a settings file already there.
    bool force;

    // The path a file of the machine has here.
    std::string Here(const std::string& path) const { return UnderRoot(root, path).string(); }
    // A warning by itself does not make setup fail: its callers here carry on after it, whereas a
    // plain Error goes with kExitFailure.
    void Warn(const std::string& what) const { console.Error("warning: " + what); }
};

std::string Shown(const InputDevice& device)
{
    return Quoted(device.name) + " (" + device.node + ")";
}

// Counts from 1 for the reader, so index 0 is "mouse 1". The index is the position in plan.mice,
// so that every report means the same mouse by the same number.
std::string MouseName(size_t index)
{
    return "mouse " + std::to_string(index + 1);
}

// The name of interception-tools' intercept on the machine: "interception"
// on Debian, whose "intercept" was another command's already.
std::string InterceptCommand(const std::string& root)
{
    // The directories come from the PATH of the process that runs setup, but each is looked up
    // under root. An empty PATH counts as none.
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
    // The name is the outer loop: an "interception" in the last directory wins over an "intercept"
    // in the first, which may be the other command.
    for (const char* name : {"interception", "intercept"}) {
        size_t start = 0;
        for (;;) {
            const size_t colon = dirs.find(':', start);
            // With "/usr/bin:/bin" the first colon is at 8 and gives "/usr/bin"; start becomes 9,
            // no colon follows, and substr cuts the oversized length down to the rest, "/bin".
            const std::string dir = dirs.substr(start, colon - start);
            const std::string candidate = UnderRoot(root, dir + "/" + name).string();
            // An empty PATH entry is passed over; joined with the name it would point at the root
            // folder itself.
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
                return name;
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    // Neither was found: setup goes on with this name rather than fail, so the configuration can
    // be written before the tool is installed.
    return "interception";
}

void ReportDevices(const SetupRun& run, const SetupPlan& plan)
{
    for (size_t i = 0; i < plan.mice.size(); i++) {
        const PlannedDevice& mouse = plan.mice[i];
        run.console.Out(MouseName(i) + ": " + Shown(mouse.device) + ", selected by " +
                        Printable(mouse.selector.summary) + "\n");
        if (!mouse.selector.alone)
            run.Warn(MouseName(i) + "'s job selects another device too: nothing that sysfs "
                                    "shows tells the two apart");
    }
    for (const PlannedDevice& keyboard : plan.keyboards) {
        run.console.Out("keyboard: " + Shown(keyboard.device) + ", selected by " +
                        Printable(keyboard.selector.summary) + "\n");
    }
    for (const InputDevice& device : plan.pointersLeftAlone) {
        // The suggested argument is the device's first link, or its name when it has none.
        run.Warn(Shown(device) +
                 " is a keyboard with a pointer: it is watched as a keyboard and not grabbed, "
                 "as its keys would have to go through a virtual mouse; to grab it as a mouse "
                 "anyway: spindrel setup --include " +
                 Printable(device.links.empty() ? device.name : device.links.front()));
    }
}

// leftOut runs parallel to plan.mice: entry i holds the codes of MouseName(i), and an empty entry
// means that nothing was left out.
void ReportLeftOut(const SetupRun& run, const std::vector<std::vector<std::string>>& leftOut)
{
    for (size_t i = 0; i < leftOut.size(); i++) {
        if (leftOut[i].empty())
            continue;
        std::string list;
        for (const std::string& code : leftOut[i])
            list += (list.empty() ? "" : " ") + code;
        run.Warn(MouseName(i) + "'s virtual mouse leaves out " + list +
                 ": absolute axes, whose ranges sysfs does not give, and codes the kernel does "
                 "not name");
    }
}

// udevmon runs the first job that matches a device, and only that one.
void ReportOtherJobs(const SetupRun& run, const SetupPlan& plan)
{
    const OtherConfigs others = ReadOtherConfigs(run.root);
    // A problem with another configuration is only a warning and does not keep setup from writing
    // its own.
    for (const std::string& problem : others.problems)
        run.Warn(problem);
    const auto compare = [&](const PlannedDevice& device, const std::string& what) {
        // Every job is tried, without stopping at the first match, so one device can bring several
        // warnings, each naming the place of its job.
        for (const OtherJob& job : others.jobs) {
            if (Selects(job.selector, device.device))
                run.Warn(job.place + ": that job selects " + what + " " + Shown(device.device) +
                         " too; udevmon runs only the first job that matches a device");
        }
    };
    for (size_t i = 0; i < plan.mice.size(); i++)
        compare(plan.mice[i], MouseName(i));
    for (const PlannedDevice& keyboard : plan.keyboards)
        compare(keyboard, "the keyboard");
}

// Checks every file before writing any, so that a file in the way leaves
// the machine as it was.
bool CheckFiles(const SetupRun& run, const std::vector<SetupFile>& files,
                std::vector<FileState>* states)
{
    // The loop goes on after a refusal, so that one run names every file in the way.
    bool clear = true;
    for (const SetupFile& file : files) {
        const FileCheck check = CheckFile(run.root, file);
        // Pushed for every file, refused or not: WriteFiles pairs states[i] with files[i].
        states->push_back(check.state);
        if (check.state == FileState::Unreadable) {
            run.console.Error(check.error);
            // A settings file of the user's is no obstacle, with or without --force, because
            // WriteFiles keeps whatever is there.
            clear = false;
        } else if (check.state == FileState::SomeoneElses && !file.settings && !run.force) {
            run.console.Error(run.Here(file.path) +
                              ": not written by spindrel setup, so it is kept; --force "
                              "replaces it");
            clear = false;
        }
    }
    return clear;
}

// Needs the states that CheckFiles gathered for these same files, in the same order. The first
// failed write ends the loop, and files written before it stay.
bool WriteFiles(const SetupRun& run, const std::vector<SetupFile>& files,
                const std::vector<FileState>& states)
{
    for (size_t i = 0; i < files.size(); i++) {
        const SetupFile& file = files[i];
        const std::string here = run.Here(file.path);
        if (states[i] == FileState::Same) {
            run.console.Out("unchanged " + here + "\n");
            continue;
        }
        if (file.settings && states[i] != FileState::Absent) {
            run.console.Out("kept " + here + ": it is there already\n");
            continue;
        }
        // Tested after the unchanged and kept cases, so that a dry run prints the text of just
        // those files a real run would write.
        if (run.dryRun) {
            run.console.Out("would write " + here + ":\n" + file.text);
            continue;
        }
        std::string error;
        if (!WriteSetupFile(run.root, file, &error)) {
            run.console.Error(error);
            return false;
        }
        run.console.Out("wrote " + here + "\n");
    }
    return true;
}

// why is added to each line told, and may be empty. The first failure ends the loop; what was
// removed before it stays removed.
bool RemoveFiles(const SetupRun& run, const std::vector<std::string>& paths, const char* why)
{
    for (const std::string& path : paths) {
        if (run.dryRun) {
            run.console.Out("would remove " + run.Here(path) + why + "\n");
            continue;
        }
        std::string error;
        if (!RemoveSetupFile(run.root, path, &error)) {
            run.console.Error(error);
            return false;
        }
        run.console.Out("removed " + run.Here(path) + why + "\n");
    }
    return true;
}

// Tells what to do next once done, and how to undo what was written.
int Finish(const SetupRun& run, bool done, bool wrote)
{
    // A failed run gets no closing word here, since its error was already told.
    if (done && run.dryRun)
        run.console.Out("nothing was changed (--dry-run)\n");
    else if (done)
        run.console.Out(std::string(kNextStep) + (wrote ? kUndo : ""));
    return done ? kExitOk : kExitFailure;
}

int Remove(const SetupRun& run)
{
    const Removal removal = FilesToRemove(run.root, std::string(ExampleSettings()));
    for (const std::string& kept : removal.kept)
        run.Warn("kept " + kept);
    // Finding nothing is a success, so --remove can be run twice; no restart is suggested, as
    // nothing changed.
    if (removal.files.empty()) {
        run.console.Out("nothing to remove: no file of spindrel setup is there\n");
        return kExitOk;
    }
    const bool removed = RemoveFiles(run, removal.files, "");
    // Only once the files are gone can the folder be empty; a dry run has removed none.
    if (removed && !run.dryRun)
        RemoveEmptyDescriptionFolder(run.root);
    return Finish(run, removed, false);
}

// Scans, plans and reports first, then checks the files; nothing on the machine changes before
// CheckFiles has accepted all of them.
int Write(const SetupRun& run, const std::vector<std::string>& includes)
{
    InputDeviceScan scan;
    std::string error;
    if (!ScanInputDevices(run.root, &scan, &error)) {
        run.console.Error("cannot list the input devices: " + error);
        return kExitFailure;
    }
    for (const std::string& unreadable : scan.unreadable)
        run.Warn("left out " + Printable(unreadable));
    const SetupPlan plan = PlanSetup(scan.devices, includes);
    for (const std::string& unknown : plan.unknownIncludes)
        run.console.Error("--include " + Quoted(unknown) +
                          " names no mouse or keyboard with a pointer of this machine");
    // Tested after the loop, so that every unknown --include is named before setup gives up.
    if (!plan.unknownIncludes.empty())
        return kExitFailure;
    // Keyboards alone are not enough: without a mouse there is nothing to filter.
    if (plan.mice.empty()) {
        run.console.Error("no mouse found among " + std::to_string(scan.devices.size()) +
                          " input devices (a mouse has a wheel and a mouse button); nothing "
                          "was written");
        return kExitFailure;
    }
    ReportDevices(run, plan);
    ReportOtherJobs(run, plan);

    std::vector<std::vector<std::string>> leftOut;
    const std::vector<SetupFile> files =
        SetupFiles(plan, InterceptCommand(run.root), std::string(ExampleSettings()), &leftOut);
    ReportLeftOut(run, leftOut);
    std::vector<FileState> states;
    if (!CheckFiles(run, files, &states)) {
        run.console.Error("nothing was written");
        return Finish(run, false, false);
    }
    // The order matters: stale descriptions go only after every new file is written, so a failed
    // write leaves the old ones in place. A dry run passes through both steps and only tells them.
    const bool done =
        WriteFiles(run, files, states) && RemoveFiles(run, StaleDescriptions(run.root, files),
                                                      " (of a mouse set up before, and gone)");
    return Finish(run, done, true);
}

} // namespace

int RunSetup(Invocation& invocation)
{
    const SetupRun run{invocation.console, invocation.Value(Option::Root).value_or(""),
                       invocation.Has(Option::DryRun), invocation.Has(Option::Force)};
    if (invocation.Has(Option::Remove)) {
        // --root and --dry-run still apply to a removal; the other two only have a meaning when
        // writing, so they are refused rather than ignored.
        if (invocation.Has(Option::Include) || run.force)
            return UsageError(invocation.verb, "--remove takes neither --include nor --force");
        return Remove(run);
    }
    return Write(run, invocation.Values(Option::Include));
}
