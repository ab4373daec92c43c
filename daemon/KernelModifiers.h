// The modifier state a wheel frame sees: the kernel's own, at that moment,
// OR'ed over every watched device. The kernel keeps a device's keys and
// LEDs even while another program grabs it, so asking it can never leave a
// modifier stuck, and nothing typed is ever read.
#ifndef SPINDREL_DAEMON_KERNEL_MODIFIERS_H
#define SPINDREL_DAEMON_KERNEL_MODIFIERS_H

#include "evdev/EvdevFrames.h"

#include <vector>

class KernelModifiers final : public ModifierSource
{
  public:
    KernelModifiers();
    // The descriptors stay the caller's; a descriptor is asked until removed.
    void Add(int fd);
    void Remove(int fd);

    // Keys held (EVIOCGKEY) and lock LEDs lit (EVIOCGLED) on every device,
    // as the platform's bits; a device that does not answer counts for none.
    // The keys are asked only when wanted has a key's bit, the LEDs only
    // when it has a lock's.
    uint32 State(uint32 wanted) override;

  private:
    std::vector<int> fDevices;
    const uint32 fKeyBits, fLockBits;
};

// The platform's modifier bits of one device's key and LED bitmaps, as the
// kernel gives them (bit N of the bitmap for code N).
uint32 ModifierStateOf(const unsigned char* keys, size_t keyBytes, const unsigned char* leds,
                       size_t ledBytes);

#endif // SPINDREL_DAEMON_KERNEL_MODIFIERS_H
