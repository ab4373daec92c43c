/*
 * Works out which modifiers are on by asking the kernel afresh at each call; between calls it
 * keeps the list of descriptors and two constant masks. State fetches a key and an LED bitmap per
 * device, and ModifierStateOf turns each pair into platform bits through the kLinuxModifiers
 * table.
 */
#include "daemon/KernelModifiers.h"

#include "keymap/LinuxModifiers.h"

#include <linux/input.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <iterator>

namespace {

bool BitSet(const unsigned char* bits, size_t bytes, unsigned code)
{
    // Code 30 is bit 6 of byte 3. A code past the end of the bitmap counts as off and is not read.
    return code / 8 < bytes && (bits[code / 8] & (1u << (code % 8))) != 0;
}

} // namespace

uint32 ModifierStateOf(const unsigned char* keys, size_t keyBytes, const unsigned char* leds,
                       size_t ledBytes)
{
    uint32 rows = 0;
    for (size_t i = 0; i < std::size(kLinuxModifiers); i++) {
        const LinuxModifier& modifier = kLinuxModifiers[i];
        const bool on = modifier.type == EV_KEY ? BitSet(keys, keyBytes, modifier.code)
                                                : BitSet(leds, ledBytes, modifier.code);
        if (on)
            rows |= uint32{1} << i;
    }
    return ModifierBitsOf(rows);
}

KernelModifiers::KernelModifiers()
    : fKeyBits(ModifierBitsOfType(EV_KEY)), fLockBits(ModifierBitsOfType(EV_LED))
{
}

void KernelModifiers::Add(int fd)
{
    fDevices.push_back(fd);
}

void KernelModifiers::Remove(int fd)
{
    fDevices.erase(std::remove(fDevices.begin(), fDevices.end(), fd), fDevices.end());
}

uint32 KernelModifiers::State(uint32 wanted)
{
    const bool askKeys = (wanted & fKeyBits) != 0;
    const bool askLeds = (wanted & fLockBits) != 0;
    if (!askKeys && !askLeds)
        return 0;
    uint32 state = 0;
    for (const int fd : fDevices) {
        unsigned char keys[KEY_CNT / 8 + 1] = {};
        unsigned char leds[LED_CNT / 8 + 1] = {};
        // A failed request clears its buffer, so this device adds nothing for that half while its
        // other half and the other devices still count.
        if (askKeys && ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0)
            std::fill(std::begin(keys), std::end(keys), 0);
        if (askLeds && ioctl(fd, EVIOCGLED(sizeof leds), leds) < 0)
            std::fill(std::begin(leds), std::end(leds), 0);
        state |= ModifierStateOf(keys, sizeof keys, leds, sizeof leds);
    }
    return state;
}
