// A mouse taken by the daemon: opened with libevdev, copied into a virtual
// device of its own through uinput, grabbed once no button is held, its
// frames rewritten on the way to the copy.
#ifndef SPINDREL_DAEMON_GRABBED_MOUSE_H
#define SPINDREL_DAEMON_GRABBED_MOUSE_H

#include "daemon/DeviceRole.h"
#include "daemon/FramePath.h"

#include <cstdint>
#include <string>
#include <vector>

struct libevdev;
struct libevdev_uinput;

// Why a mouse could not be taken, or stopped: the failing step and errno.
struct DeviceError
{
    int error;
    std::string what; // "cannot open /dev/input/event3"
};

class GrabbedMouse
{
  public:
    // Opens the mouse, grabs it unless a button is held (the read that
    // releases the last one grabs it), and makes its copy: an exact copy of
    // its name, ids and capabilities, with REL_HWHEEL, and REL_HWHEEL_HI_RES
    // exactly when the mouse has REL_WHEEL_HI_RES; its phys is
    // kCopyPhysPrefix, the mouse's bus and its phys. Throws DeviceError
    // (EBUSY when another program holds the mouse, before any copy is
    // made), or std::bad_alloc.
    GrabbedMouse(const DeviceFacts& facts, const Spindrel& filter, ModifierSource& modifiers);
    // Releases every button held on the copy, ungrabs the mouse, destroys
    // the copy and closes both.
    ~GrabbedMouse();
    GrabbedMouse(const GrabbedMouse&) = delete;
    GrabbedMouse& operator=(const GrabbedMouse&) = delete;

    int SourceFd() const { return fSourceFd; }
    int CopyFd() const;

    // Reads what the mouse has, writing each frame to the copy once grabbed.
    // Returns 0, or the errno that ends the mouse (ENODEV once unplugged,
    // EBUSY when another program took it before the grab).
    int Read();
    // Passes what the desktop writes to the copy (its LEDs) back to the mouse.
    void ReadCopy();
    void Rebind(const Spindrel& filter) { fPath.Rebind(filter); }

  private:
    // Grabs the mouse unless a button is held; returns 0 or the errno.
    int TryGrab();
    int Resync();
    int WriteFrame(const EventSpan& frame);
    // The keys and buttons held, as libevdev has read them.
    std::vector<uint16_t> HeldKeys() const;
    void ReleaseButtons();

    int fSourceFd = -1;
    int fUinputFd = -1;
    libevdev* fSource = nullptr;
    libevdev_uinput* fCopy = nullptr;
    bool fGrabbed = false;
    FramePath fPath;
};

#endif // SPINDREL_DAEMON_GRABBED_MOUSE_H
