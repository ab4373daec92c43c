// The modifier state a wheel frame sees: the kernel's own, OR'ed over every
// watched device. The kernel keeps a device's keys and LEDs even while
// another program grabs it, so nothing can leave a modifier stuck, and
// nothing typed is ever read:
//
// - A watched keyboard's descriptor is masked (EVIOCSMASK) to deliver its
//   modifier keys and lock LEDs alone, which are kept as they come; its
//   state is read whole (EVIOCGKEY, EVIOCGLED) when it is watched and
//   after the kernel dropped events. A wheel frame asks nothing of a
//   keyboard that has nothing on. One that has is asked again: while
//   another program grabs it, its events go to that program alone, and a
//   release would never come.
// - Any other descriptor (a mouse's own keys, a kernel that cannot mask) is
//   asked at the wheel frame.
#ifndef SPINDREL_DAEMON_KERNEL_MODIFIERS_H
#define SPINDREL_DAEMON_KERNEL_MODIFIERS_H

#include "evdev/EvdevFrames.h"

#include <vector>

class KernelModifiers final : public ModifierSource
{
  public:
    KernelModifiers();
    // A keyboard, whose descriptor (non-blocking) the caller reads with Read
    // whenever it is readable. Returns true when it is masked, false when
    // it is asked at each wheel frame instead. The descriptor stays the
    // caller's, and counts until removed.
    bool Watch(int fd);
    // Takes in what a watched descriptor brings, until it has nothing more.
    // Returns 0, or the errno of a read that failed (ENODEV: the device is
    // gone); the caller then stops reading it.
    int Read(int fd);
    // A descriptor asked at each wheel frame, the caller's until removed.
    void Add(int fd);
    void Remove(int fd);

    // The state on every device, as the platform's bits of wanted: what a
    // watched keyboard with nothing of them on said, and what the others
    // answer now (EVIOCGKEY when wanted has a key's bit, EVIOCGLED when it
    // has a lock's); a device that does not answer counts for none.
    uint32 State(uint32 wanted) override;

  private:
    struct Device
    {
        int fd;
        bool masked;
        uint32 rows; // of kLinuxModifiers, on: for a masked one
    };
    // A masked device's state read whole.
    void Resync(Device& device);
    // The rows a device has on now, as the kernel answers for those asked.
    static uint32 Asked(int fd, bool keys, bool leds);

    std::vector<Device> fDevices;
    const uint32 fKeyBits, fLockBits;
};

// The platform's modifier bits of one device's key and LED bitmaps, as the
// kernel gives them (bit N of the bitmap for code N).
uint32 ModifierStateOf(const unsigned char* keys, size_t keyBytes, const unsigned char* leds,
                       size_t ledBytes);

#endif // SPINDREL_DAEMON_KERNEL_MODIFIERS_H
