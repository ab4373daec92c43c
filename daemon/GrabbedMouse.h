// A mouse taken by the daemon, or a wheel of one on a node of its own:
// opened with libevdev, copied into a virtual device of its own through
// uinput, grabbed once no key or button is held, its frames rewritten on the
// way to the copy. It watches its own descriptors on the daemon's loop.
#ifndef SPINDREL_DAEMON_GRABBED_MOUSE_H
#define SPINDREL_DAEMON_GRABBED_MOUSE_H

#include "daemon/Descriptor.h"
#include "daemon/DeviceError.h"
#include "daemon/DeviceRole.h"
#include "daemon/EventLoop.h"
#include "evdev/EvdevFrames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct libevdev;
struct libevdev_uinput;

// The longest name uinput gives a device, in bytes.
constexpr size_t kMaxCopyName = 79;

// The name a device's copy gets: its own, cut to kMaxCopyName bytes at a
// character's start, or its ids when it has none (uinput refuses an empty
// name).
std::string CopyName(const DeviceFacts& facts);

class GrabbedMouse
{
  public:
    struct Handlers
    {
        // The mouse cannot go on: unplugged (DeviceError::Gone), taken by
        // another program before it was grabbed (EBUSY), or a read or write
        // that failed. The mouse may be destroyed from within.
        std::function<void(const DeviceError&)> failed;
        // Memory ran out while its events were handled.
        std::function<void()> noMemory;
    };

    // Opens the device, sets its clock to CLOCK_MONOTONIC, grabs it unless a
    // key or button is held (the read that releases the last one grabs it),
    // and makes its copy: its name (see CopyName), ids and capabilities,
    // with both wheels, and both high-resolution codes exactly when it has
    // one; its phys is kCopyPhysPrefix, the bus and its phys. The copy's own
    // autorepeat is off: the device's repeats are passed on, so that a key
    // repeats on the copy exactly as often as on the device. Throws
    // DeviceError (EBUSY when another program holds the device, before any
    // copy is made), or std::bad_alloc.
    GrabbedMouse(EventLoop& loop, const DeviceFacts& facts, const Spindrel& filter,
                 ModifierSource& modifiers, Handlers handlers);
    // Releases every key and button held on the copy, ungrabs the device,
    // destroys the copy and closes both.
    ~GrabbedMouse();
    GrabbedMouse(const GrabbedMouse&) = delete;
    GrabbedMouse& operator=(const GrabbedMouse&) = delete;

    int SourceFd() const { return fSourceFd.Get(); }
    // The input device uinput made for the copy ("input23"), by which the
    // daemon knows its copies.
    const std::string& CopyInput() const { return fCopyInput; }
    const std::string& CopyName() const { return fCopyName; }
    // The copy's event node, or "" when uinput does not tell it.
    const std::string& CopyNode() const { return fCopyNode; }

    // The settings from the next frame on.
    void Rebind(const Spindrel& filter) { fFrames.Rebind(filter); }

  private:
    void MakeCopy(const DeviceFacts& facts);
    // Reads what the device has, writing its frames to the copy once
    // grabbed, in one write. Throws DeviceError.
    void Read();
    void Pass(size_t count, Microseconds now);
    void Resync();
    // Grabs the device unless a key is held. Throws DeviceError.
    void TryGrab();
    // What the desktop writes to the copy: lights for the device, and the
    // repeat rate, which the device keeps.
    void ReadCopy();
    void TurnCopyRepeatOff();
    // How many keys and buttons are held, as libevdev has read them; their
    // releases go to releases when it is not null.
    size_t HeldKeys(input_event* releases) const;
    void ReleaseKeys();
    // Runs a handler of the loop's, telling a DeviceError to the policy.
    void Guarded(void (GrabbedMouse::*step)());

    std::string fNode;
    Handlers fHandlers;
    Descriptor fSourceFd, fUinputFd;
    libevdev* fSource = nullptr;
    libevdev_uinput* fCopy = nullptr;
    std::string fCopyInput, fCopyName, fCopyNode;
    bool fGrabbed = false;
    bool fRepeats = false; // the device has EV_REP
    EvdevFrames fFrames;
    EventWriter fOut;
    std::unique_ptr<EventLoop::Watch> fSourceWatch, fCopyWatch;
    static constexpr size_t kReadEvents = kMaxFrameEvents;
    input_event fIn[kReadEvents];
};

#endif // SPINDREL_DAEMON_GRABBED_MOUSE_H
