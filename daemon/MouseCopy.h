// The virtual copy of a grabbed mouse, made through uinput from the mouse's
// own capabilities, and what the desktop writes back to it.
#ifndef SPINDREL_DAEMON_MOUSE_COPY_H
#define SPINDREL_DAEMON_MOUSE_COPY_H

#include "daemon/CopyMark.h"
#include "daemon/Descriptor.h"
#include "daemon/DeviceRole.h"
#include "evdev/EventPump.h"

#include <string>

struct libevdev;
struct libevdev_uinput;

// The longest name uinput gives a device, in bytes.
constexpr size_t kMaxCopyName = 79;

// The name a device's copy gets: its own, cut to kMaxCopyName bytes at a
// character's start, or its ids when it has none (uinput refuses an empty
// name).
std::string CopyName(const DeviceFacts& facts);

// The phys a copy gets: kCopyPhysPrefix, the device's bus ("none" without
// one) and its own phys, each cut to 64 bytes, every byte that is not
// printable ASCII or is a space an underscore, and the first dot of a ".."
// too.
std::string CopyPhys(const DeviceFacts& facts);

// Whether libevdev has read a high-resolution wheel code on the device.
bool HasAnyHighResolution(const libevdev* device);

class MouseCopy
{
  public:
    // Makes the copy of source, a device as libevdev read it: its name (see
    // CopyName), ids and capabilities, with both wheels, and both
    // high-resolution codes when highResolution is set (none otherwise);
    // its phys is kCopyPhysPrefix, the bus and the device's phys. Its own
    // autorepeat is off: the device's repeats are passed on, so that a key
    // repeats on the copy exactly as often as on the device. Throws
    // DeviceError, or std::bad_alloc.
    MouseCopy(libevdev* source, const DeviceFacts& facts, bool highResolution);
    // Destroys the copy; a key still held on it is the caller's to release.
    ~MouseCopy();
    MouseCopy(const MouseCopy&) = delete;
    MouseCopy& operator=(const MouseCopy&) = delete;

    int Fd() const { return fFd.Get(); }
    // Where the frames for the copy go, one write a read.
    EventWriter& Out() { return fOut; }
    bool HighResolution() const { return fHighResolution; }
    // The input device uinput made ("input23"), by which the daemon knows
    // its copies; the copy's name; its event node, or "".
    const std::string& Input() const { return fInput; }
    const std::string& Name() const { return fName; }
    const std::string& Node() const { return fNode; }

    // Reads what the desktop wrote to the copy: a light goes to the
    // device, and so does a repeat rate, which the device keeps; a light
    // that cannot be set is no reason to stop the mouse. Throws DeviceError
    // when the copy's own repeat cannot be turned off again.
    void ReadBack(libevdev* source, int sourceFd);

  private:
    void TurnRepeatOff();

    std::string fSource; // the device's node, for messages
    CopyMark fMark;      // before the copy is made, gone after it
    Descriptor fFd;
    libevdev_uinput* fCopy = nullptr;
    bool fHighResolution;
    bool fRepeats; // the device has EV_REP
    std::string fInput, fName, fNode;
    EventWriter fOut;
};

#endif // SPINDREL_DAEMON_MOUSE_COPY_H
