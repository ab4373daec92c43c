// The modifier state of an evdev stream, as the platform's modifier bits:
// Shift, Control, Alt (the platform's Command key), Meta (its Option key) and
// Compose (its Menu key), each with its side's bit and the combined bit, and
// the Caps, Num and Scroll Lock bits while their LEDs are on.
#ifndef SPINDREL_EVDEV_MODIFIERS_H
#define SPINDREL_EVDEV_MODIFIERS_H

#include <SupportDefs.h>

#include <linux/input.h>

// A key counts from its press to its release (autorepeat keeps it held).
class EvdevModifiers
{
  public:
    // Takes note of a key or LED event; others are ignored.
    void Observe(const input_event& event)
    {
        if (event.type == EV_KEY || event.type == EV_LED)
            ObserveKeyOrLed(event);
    }
    uint32 State() const { return fState; }

  private:
    void ObserveKeyOrLed(const input_event& event);

    uint32 fHeldKeys = 0; // one bit per key of the table, one per side
    uint32 fLocks = 0;
    uint32 fState = 0; // the platform's bits for both
};

// True for the events EvdevModifiers takes note of: a modifier key's press,
// repeat or release, or a lock LED's change.
bool IsModifierEvent(const input_event& event);

#endif // SPINDREL_EVDEV_MODIFIERS_H
