// spindrel daemon's runtime folder, the one place its layout is written:
// the unit's RuntimeDirectory, which systemd names in $RUNTIME_DIRECTORY,
// else /run/spindrel, made 0755 so that any user may read what the daemon
// publishes there:
//
//   lock    0600, held with flock while a daemon runs: no other user can
//           hold it, so none can keep the daemon from starting
//   state   0644, the daemon's PID and start time, then what it does with
//           each device, for spindrel devices; written whole (a new file
//           renamed over the old) at each change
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
struct DeviceState
{
    std::string node;
    std::string name;
    std::string ids;  // "046d:c52b"
    std::string link; // its first link under /dev/input/by-id, or ""
    Decision decision;
};

// The process a state file belongs to: its PID, and its start time in
// clock ticks since boot, as /proc/PID/stat has it, so that a PID used
// again by another process is not taken for the daemon.
struct DaemonProcess
{
    pid_t pid = 0;
    uint64_t started = 0;
};

struct DaemonState
{
    DaemonProcess process;
    std::vector<DeviceState> devices;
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

    // Makes the folder and takes the lock, for as long as the descriptor
    // is kept. Returns an invalid descriptor when another daemon holds it.
    // Throws DeviceError when the folder or the lock cannot be made.
    Descriptor TakeLock() const;

    // Writes the state file. Throws DeviceError.
    void WriteState(const DaemonState& state) const;
    void RemoveState() const;

    // Reads the state file: it must be a regular file of at most
    // kMaxStateBytes, and is read without waiting. Nothing when there is
    // none. Throws DeviceError when it cannot be read or a line of it does
    // not read.
    std::optional<DaemonState> ReadState() const;

    // The most a state file may hold.
    static constexpr size_t kMaxStateBytes = 1 << 20;

  private:
    std::string fPath;
};

#endif // SPINDREL_DAEMON_RUNTIME_FOLDER_H
