// spindrel daemon: one process for every mouse and keyboard, no threads. It
// finds devices with udev (its monitor made before the devices are listed,
// so that nothing plugged in meanwhile is missed), grabs each mouse into a
// copy, asks the kernel for the keyboards' modifier state for each read
// that holds a wheel frame, and answers SIGHUP, SIGTERM and SIGINT. The
// policy (which device, what to do with it) is here; the loop it runs on is
// EventLoop.h's.
#ifndef SPINDREL_DAEMON_DAEMON_H
#define SPINDREL_DAEMON_DAEMON_H

#include "daemon/DeviceRole.h"
#include "daemon/RuntimeFolder.h"
#include "daemon/Timing.h"

#include <functional>
#include <string>

class DeviceBlock;
class LinuxSettings;

// The signals the daemon answers (SIGHUP reads the settings again, SIGTERM
// and SIGINT stop it), blocked for the whole process: the command blocks
// them before anything else, so that none ends the daemon before its loop
// reads it, and lets them go again for every other verb. Return 0 or errno.
int BlockDaemonSignals();
int UnblockDaemonSignals();

// "tried again every 10 s", as the journal and the help say it; made when
// told, as no static object allocates.
std::string RetryWords();

// The settings the daemon runs, as its caller reads and keeps them.
class DaemonSettings
{
  public:
    // The settings that run now; valid until the next Reload.
    virtual const LinuxSettings& Current() const = 0;
    // The settings a block gives, as spindrel devices names them: "the
    // block on line 12 (device "Logitech MX Master 3")", or "the top-level
    // settings" for null.
    virtual std::string BlockText(const DeviceBlock* block) const = 0;
    // Which file they come from, for spindrel devices and explain.
    virtual const SettingsInUse& InUse() const = 0;
    // The service's status line: what runs, and why when it is not the file.
    virtual std::string Status() const = 0;
    // On SIGHUP: reads the file again. True when its settings run from the
    // next frame on; false, with why in check's words in *refusal, when the
    // running ones stay. The caller has told the journal either way.
    virtual bool Reload(std::string* refusal) = 0;

  protected:
    ~DaemonSettings() = default;
};

struct DaemonOptions
{
    DeviceChoices choices;
    RuntimeFolder folder{""};
    DaemonSettings* settings; // the caller's
    // A line for the journal, without its line feed; every device's text in
    // it made safe to show.
    std::function<void(const std::string&)> say;
};

// Runs until SIGTERM or SIGINT: returns 0 then, after every copy is gone
// and every device ungrabbed. Tells systemd, when it runs the daemon, that
// it is ready once the devices are taken, and keeps the service's status
// line; publishes the verdict on each reload in the runtime folder. Returns
// 1 after saying why it could not start
// (another daemon holds the lock, no udev, memory that ran out before the
// devices were taken, a listing of the devices that failed), everything
// released. After the start, a device whose step fails or meets
// out-of-memory is left, said so, and tried again every kRetrySeconds. The
// daemon's signals must be blocked.
int RunDaemon(const DaemonOptions& options);

#endif // SPINDREL_DAEMON_DAEMON_H
