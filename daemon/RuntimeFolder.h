// spindrel daemon's runtime folder, the one place its layout is written:
// the unit's RuntimeDirectory, which systemd names in $RUNTIME_DIRECTORY,
// else /run/spindrel, made 0755 so that any user may read what the daemon
// publishes there:
//
//   lock    0600, held with flock while a daemon runs: no other user can
//           hold it, so none can keep the daemon from starting
//   state   0644, the daemon's PID and start time, the settings it runs,
//           then what it does with each device, for spindrel devices and
//           explain; written whole (a new file renamed over the old) at each
//           change
//   reload  0644, the verdict on the last reload the daemon answered,
//           numbered, for spindrel reload; written whole as well
#ifndef SPINDREL_DAEMON_RUNTIME_FOLDER_H
#define SPINDREL_DAEMON_RUNTIME_FOLDER_H

#include "daemon/Descriptor.h"
#include "daemon/DeviceRole.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What became of one device, as spindrel devices shows it.
// How the record tells a copy the daemon made, followed by its mouse's node;
// each copy comes right after its mouse.
extern const char* const kCopyReason; // "the copy the daemon made of "

struct DeviceState
{
    std::string node;
    std::string name;
    std::string ids;  // "046d:c52b"
    std::string link; // its first link under /dev/input/by-id, or ""
    Decision decision;
    // For a device taken, the settings it runs: "the top-level settings",
    // or a block's (DaemonSettings::BlockText); "" for others.
    std::string settings;
};

// The process a state file belongs to: its PID, and its start time in
// clock ticks since boot, as /proc/PID/stat has it, so that a PID used
// again by another process is not taken for the daemon.
struct DaemonProcess
{
    pid_t pid = 0;
    uint64_t started = 0;
};

// The settings file the daemon was told to read, and what it runs: that
// file, or the last good copy of it, saved at a time, when the file is
// refused; or neither, the built-in settings.
struct SettingsInUse
{
    enum Source
    {
        File,
        LastGood,
        BuiltIn
    } source = BuiltIn;
    std::string file;
    std::string saved; // for LastGood: when the copy was saved, "2026-12-25 10:04"
    // A copy of the bytes that run, for a reader of a file refused since:
    // the last good copy, or "" when none is kept (or built-in settings run).
    std::string copy;
};

struct DaemonState
{
    DaemonProcess process;
    SettingsInUse settings;
    std::vector<DeviceState> devices;
};

// What became of a reload: applied, or refused with check's words.
struct ReloadVerdict
{
    uint64_t number = 0; // counts the reloads the daemon answered, from 1
    bool applied = false;
    std::string told;
};

// The state file's text, and its reading. ParseState throws DeviceError,
// naming the line at fault, for any line that does not read.
std::string StateText(const DaemonState& state);
DaemonState ParseState(const std::string& text, const std::string& name);

// This process, as a state file names it; whether that process runs now.
DaemonProcess ThisProcess();
bool Runs(const DaemonProcess& process);

class RuntimeFolder
{
  public:
    explicit RuntimeFolder(std::string path) : fPath(std::move(path)) {}
    // $RUNTIME_DIRECTORY's first folder, else /run/spindrel.
    static RuntimeFolder OfThisMachine();

    const std::string& Path() const { return fPath; }
    std::string LockPath() const { return fPath + "/lock"; }
    std::string StatePath() const { return fPath + "/state"; }
    std::string VerdictPath() const { return fPath + "/reload"; }

    // Makes the folder and takes the lock, for as long as the descriptor
    // is kept. Returns an invalid descriptor when another daemon holds it.
    // Throws DeviceError when the folder or the lock cannot be made.
    Descriptor TakeLock() const;

    // Writes the state file. Throws DeviceError.
    void WriteState(const DaemonState& state) const;
    // Removes the state file and the verdict, the record of a daemon gone:
    // a verdict numbered by another daemon would answer a reload of this
    // one.
    void RemoveState() const;

    // Reads the state file: it must be a regular file of at most
    // kMaxStateBytes, and is read without waiting. Nothing when there is
    // none. Throws DeviceError when it cannot be read or a line of it does
    // not read.
    std::optional<DaemonState> ReadState() const;

    // Writes the verdict. Throws DeviceError.
    void WriteVerdict(const ReloadVerdict& verdict) const;
    // Reads it as ReadState reads the state: nothing when there is none.
    // Throws DeviceError.
    std::optional<ReloadVerdict> ReadVerdict() const;

    // The most a state or verdict file may hold.
    static constexpr size_t kMaxStateBytes = 1 << 20;

  private:
    std::string fPath;
};

#endif // SPINDREL_DAEMON_RUNTIME_FOLDER_H
