// The daemon's one error convention: a step that fails throws DeviceError,
// its errno and the step as a user reads it ("cannot grab
// /dev/input/event3"), whatever it is: a read, a write, an ioctl, a
// question to udev. Memory that runs out is std::bad_alloc instead, so that
// it is told as that wherever it happens.
#ifndef SPINDREL_DAEMON_DEVICE_ERROR_H
#define SPINDREL_DAEMON_DEVICE_ERROR_H

#include <string>

struct DeviceError
{
    int error;        // errno, or 0 where the system gave no reason
    std::string step; // "cannot grab /dev/input/event3"; its text made safe to show

    // "cannot grab /dev/input/event3: Device or resource busy"; the step
    // alone without an errno.
    std::string Text() const;
    // The device is gone (ENOENT, ENODEV): nothing to tell.
    bool Gone() const;
};

// Throws DeviceError{error, step}, or std::bad_alloc for ENOMEM.
[[noreturn]] void FailStep(int error, std::string step);

#endif // SPINDREL_DAEMON_DEVICE_ERROR_H
