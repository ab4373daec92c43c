#include "evdev/EvdevModifiers.h"

#include "keymap/LinuxModifiers.h"

#include <iterator>

namespace {

// The index of the event's key or LED in kLinuxModifiers, or -1.
int IndexOf(const input_event& event)
{
    for (size_t i = 0; i < std::size(kLinuxModifiers); i++) {
        if (kLinuxModifiers[i].type == event.type && kLinuxModifiers[i].code == event.code)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void EvdevModifiers::ObserveKeyOrLed(const input_event& event)
{
    const int index = IndexOf(event);
    if (index < 0)
        return;
    const uint32 row = uint32{1} << index;
    fOn = event.value != 0 ? fOn | row : fOn & ~row;
    fState = ModifierBitsOf(fOn);
}

bool IsModifierEvent(const input_event& event)
{
    return IndexOf(event) >= 0;
}

void ModifierEventsOnly::Take(input_event* events, size_t count, Microseconds, FrameSink& out)
{
    // Each run of modifier events goes out as it stands.
    size_t run = 0;
    for (size_t i = 0; i <= count; i++) {
        if (i < count && IsModifierEvent(events[i])) {
            run++;
            continue;
        }
        if (run > 0)
            out.Put(events + i - run, run);
        run = 0;
    }
}
