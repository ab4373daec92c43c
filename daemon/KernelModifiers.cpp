/*
 * Turns the kernel's key and LED bitmaps, and the events of masked descriptors, into one set of
 * modifier bits. Inside, a device's state is a word of rows, bit i standing for row i of
 * kLinuxModifiers; ModifierBitsOf translates it at the end. Watch masks a descriptor and reads its
 * first state, Read keeps that state current from events, and State combines the devices, asking
 * the kernel where the kept rows cannot answer. The kept rows count for masked devices alone, so
 * Read has to be called for those between calls of State.
 */
#include "daemon/KernelModifiers.h"

#include "keymap/LinuxModifiers.h"

#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// A code past the end of the bitmap reads as off. Code 42 is bit 2 of byte 5, so a bitmap of 5
// bytes has it off whatever it holds.
bool BitSet(const unsigned char* bits, size_t bytes, unsigned code)
{
    return code / 8 < bytes && (bits[code / 8] & (1u << (code % 8))) != 0;
}

// The rows of kLinuxModifiers a device's bitmaps have on.
uint32 RowsOn(const unsigned char* keys, size_t keyBytes, const unsigned char* leds,
              size_t ledBytes)
{
    // A row's place in the table is its bit, so the table may have at most 32 rows.
    uint32 rows = 0;
    for (size_t i = 0; i < std::size(kLinuxModifiers); i++) {
        const LinuxModifier& modifier = kLinuxModifiers[i];
        const bool on = modifier.type == EV_KEY ? BitSet(keys, keyBytes, modifier.code)
                                                : BitSet(leds, ledBytes, modifier.code);
        if (on)
            rows |= uint32{1} << i;
    }
    return rows;
}

// The rows of kLinuxModifiers of keys, or of LEDs.
uint32 RowsOfType(uint16_t type)
{
    uint32 rows = 0;
    for (size_t i = 0; i < std::size(kLinuxModifiers); i++)
        rows |= kLinuxModifiers[i].type == type ? uint32{1} << i : 0;
    return rows;
}

// A bitmap as the kernel takes one: whole longs, bit N for code N.
template <size_t Codes>
struct KernelBits
{
    // Rounded up to whole longs: with 64-bit longs, 768 codes take 12 words and 16 codes take 1.
    unsigned long words[(Codes + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))] = {};
    void Set(unsigned code)
    {
        words[code / (8 * sizeof(unsigned long))] |= 1ul << (code % (8 * sizeof(unsigned long)));
    }
};

template <size_t Codes>
bool Mask(int fd, uint16_t type, const KernelBits<Codes>& bits)
{
    input_mask mask{type, static_cast<uint32_t>(sizeof bits.words),
                    reinterpret_cast<uint64_t>(bits.words)};
    return ioctl(fd, EVIOCSMASK, &mask) == 0;
}

// Lets through to fd only the events of type the table names, of its
// codes; false when the kernel cannot.
template <size_t Codes>
bool MaskTo(int fd, uint16_t type)
{
    KernelBits<Codes> codes;
    for (const LinuxModifier& modifier : kLinuxModifiers) {
        if (modifier.type == type)
            codes.Set(modifier.code);
    }
    return Mask(fd, type, codes);
}

// Lets through to fd only key and LED events (EV_SYN always passes).
bool MaskTypes(int fd)
{
    KernelBits<EV_CNT> types;
    types.Set(EV_KEY);
    types.Set(EV_LED);
    // Type 0 in EVIOCSMASK stands for the mask of the event types themselves, not for the codes of
    // EV_SYN.
    return Mask(fd, 0, types);
}

} // namespace

uint32 ModifierStateOf(const unsigned char* keys, size_t keyBytes, const unsigned char* leds,
                       size_t ledBytes)
{
    return ModifierBitsOf(RowsOn(keys, keyBytes, leds, ledBytes));
}

KernelModifiers::KernelModifiers()
    : fKeyBits(ModifierBitsOfType(EV_KEY)), fLockBits(ModifierBitsOfType(EV_LED))
{
}

bool KernelModifiers::Watch(int fd)
{
    // The codes first, then the types: nothing typed gets through between.
    const bool masked = MaskTo<KEY_CNT>(fd, EV_KEY) && MaskTo<LED_CNT>(fd, EV_LED) && MaskTypes(fd);
    fDevices.push_back({fd, masked, 0});
    // Read after masking, so that a key pressed meanwhile is in the bitmap or still comes as an
    // event.
    if (masked)
        Resync(fDevices.back());
    return masked;
}

void KernelModifiers::Add(int fd)
{
    fDevices.push_back({fd, false, 0});
}

void KernelModifiers::Remove(int fd)
{
    fDevices.erase(std::remove_if(fDevices.begin(), fDevices.end(),
                                  [fd](const Device& device) { return device.fd == fd; }),
                   fDevices.end());
}

uint32 KernelModifiers::Asked(int fd, bool keys, bool leds)
{
    // The bitmaps start empty, so a kind not asked for, or one whose ioctl fails, adds no rows.
    unsigned char keyBits[KEY_CNT / 8 + 1] = {};
    unsigned char ledBits[LED_CNT / 8 + 1] = {};
    if (keys && ioctl(fd, EVIOCGKEY(sizeof keyBits), keyBits) < 0)
        std::fill(std::begin(keyBits), std::end(keyBits), 0);
    if (leds && ioctl(fd, EVIOCGLED(sizeof ledBits), ledBits) < 0)
        std::fill(std::begin(ledBits), std::end(ledBits), 0);
    return RowsOn(keyBits, sizeof keyBits, ledBits, sizeof ledBits);
}

void KernelModifiers::Resync(Device& device)
{
    device.rows = Asked(device.fd, true, true);
}

int KernelModifiers::Read(int fd)
{
    const auto found = std::find_if(fDevices.begin(), fDevices.end(),
                                    [fd](const Device& device) { return device.fd == fd; });
    if (found == fDevices.end())
        return 0;
    Device& device = *found;
    bool dropped = false;
    input_event events[64];
    for (;;) {
        // The loop ends at EAGAIN, so a blocking descriptor would hang here once drained.
        const ssize_t got = read(fd, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0)
            return got < 0 ? errno : ENODEV;
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof events[0]; i++) {
            const input_event& event = events[i];
            if (event.type == EV_SYN && event.code == SYN_DROPPED)
                dropped = true;
            for (size_t row = 0; row < std::size(kLinuxModifiers); row++) {
                const LinuxModifier& modifier = kLinuxModifiers[row];
                if (modifier.type != event.type || modifier.code != event.code)
                    continue;
                const uint32 bit = uint32{1} << row;
                // Any value but 0 is on: 1 for a press and 2 for the kernel's autorepeat.
                device.rows = event.value != 0 ? device.rows | bit : device.rows & ~bit;
            }
        }
    }
    // Done once the queue is drained: the whole state replaces what was pieced together from
    // events with a gap in them.
    if (dropped)
        Resync(device);
    return 0;
}

uint32 KernelModifiers::State(uint32 wanted)
{
    const bool askKeys = (wanted & fKeyBits) != 0;
    const bool askLeds = (wanted & fLockBits) != 0;
    if (!askKeys && !askLeds)
        return 0;
    uint32 rows = 0;
    for (Device& device : fDevices) {
        // A watched keyboard with none of them on says so itself.
        if (device.masked && (ModifierBitsOf(device.rows) & wanted) == 0)
            continue;
        const uint32 now = Asked(device.fd, askKeys, askLeds);
        if (device.masked) {
            const uint32 asked =
                (askKeys ? RowsOfType(EV_KEY) : 0) | (askLeds ? RowsOfType(EV_LED) : 0);
            // Rows of a kind not asked for keep their value, as now has them at 0. With rows
            // 0b101, of which 0b001 was asked and is now off, 0b100 remains.
            device.rows = (device.rows & ~asked) | now;
        }
        rows |= now;
    }
    return ModifierBitsOf(rows) & wanted;
}
