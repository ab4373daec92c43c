// The modifier state of an evdev stream, as the platform's modifier bits of
// keymap/LinuxModifiers.h: each modifier key's bits while it is held, each
// lock's while its LED is on.
#ifndef SPINDREL_EVDEV_MODIFIERS_H
#define SPINDREL_EVDEV_MODIFIERS_H

#include "evdev/EventPump.h"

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

    uint32 fOn = 0;    // one bit per key or LED of the table
    uint32 fState = 0; // the platform's bits of those that are on
};

// True for the events EvdevModifiers takes note of: a modifier key's press,
// repeat or release, or a lock LED's change.
bool IsModifierEvent(const input_event& event);

// The stage of `spindrel modifiers`: passes the modifier key and lock LED
// events on, in order, and drops every other one, SYN_REPORTs included.
class ModifierEventsOnly final : public EventStage
{
  public:
    void Take(input_event* events, size_t count, Microseconds now, FrameSink& out) override;
    void Finish(FrameSink&) override {}
};

#endif // SPINDREL_EVDEV_MODIFIERS_H
