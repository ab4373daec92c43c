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

#include <functional>
#include <string>

class Spindrel;

// The signals the daemon answers (SIGHUP reads the settings again, SIGTERM
// and SIGINT stop it), blocked for the whole process: the command blocks
// them before anything else, so that none ends the daemon before its loop
// reads it, and lets them go again for every other verb. Return 0 or errno.
int BlockDaemonSignals();
int UnblockDaemonSignals();

// How often what failed is tried again: a mouse another program holds, a
// device whose facts or copy could not be had, memory that ran out.
constexpr int kRetrySeconds = 10;

struct DaemonOptions
{
    DeviceChoices choices;
    RuntimeFolder folder{""};
    const Spindrel* filter; // the settings to start with, the caller's
    // On SIGHUP: the settings to run from the next frame on, or null to keep
    // the running ones. The caller has reported why; what it returns stays
    // valid until the next call.
    std::function<const Spindrel*()> reload;
    // A line for the journal, without its line feed; every device's text in
    // it made safe to show.
    std::function<void(const std::string&)> say;
};

// Runs until SIGTERM or SIGINT: returns 0 then, after every copy is gone
// and every device ungrabbed; 1 after saying why it could not start
// (another daemon holds the lock, no udev, memory that ran out before the
// devices were taken, a listing of the devices that failed), everything
// released. After the start, a device whose step fails or meets
// out-of-memory is left, said so, and tried again every kRetrySeconds. The
// daemon's signals must be blocked.
int RunDaemon(const DaemonOptions& options);

#endif // SPINDREL_DAEMON_DAEMON_H
