// The filter on a Linux evdev event stream, as an interception-tools filter.
// Every event passes unchanged and in order but the wheel events of a frame
// (the events up to a SYN_REPORT), which are rewritten in place by the
// filter's own rule (addon/WheelRule.h):
//
// - A frame's wheel message has the horizontal delta REL_HWHEEL and the
//   vertical delta -REL_WHEEL (the platform scrolls down for positive); the
//   high-resolution codes REL_WHEEL_HI_RES and REL_HWHEEL_HI_RES carry the
//   same movement at 120 per notch.
// - A frame whose notches are the second wheel's (Spindrel::IsSecondWheel
//   on its summed REL_HWHEEL and -REL_WHEEL) becomes the rule's step: its
//   classic events one event of the step, its high-resolution events one
//   event of the step in high-resolution units. Only whole notches are
//   matched, so a high-resolution reader sees the fractions of a second
//   wheel's notch, in the frames before it, as first-wheel movement, and
//   then the step in place of the notch.
// - Every other wheel event is the first wheel's, and each one, classic or
//   high-resolution, is moved by the rule on its own, in 64-bit integers. So
//   a fraction of a notch moves as the notch does, and nothing is dropped.
// - Values are clamped to 32 bits as they are written. While the bypass
//   modifier is active, frames pass untouched.
//
// Modifier keys and lock LEDs in the stream give the modifier state at each
// frame's SYN_REPORT (see EvdevModifiers.h).
#ifndef SPINDREL_EVDEV_FRAMES_H
#define SPINDREL_EVDEV_FRAMES_H

#include "addon/Spindrel.h"
#include "evdev/EvdevModifiers.h"
#include "evdev/EventPump.h"

#include <linux/input.h>

#include <cstddef>
#include <vector>

// A wheel frame as the platform's wheel message, before and after: its
// deltas in notches when it has a classic event, else in high-resolution
// units; and the modifiers held.
struct WheelFrame
{
    WheelPair<int64> in, out;
    bool notches;
    uint32 modifiers;
};

// Deltas in high-resolution units as fractions of a notch.
WheelPair<float> NotchFractions(const WheelPair<int64>& units);

// Where a frame's modifier state comes from when the stream does not carry
// it: the daemon asks the kernel for its keyboards' state. Asked once for
// each frame with wheel events, at its SYN_REPORT.
class ModifierSource
{
  public:
    virtual uint32 State() = 0;

  protected:
    ~ModifierSource() = default;
};

class EvdevFrames
{
  public:
    // trace, when not null, gets a WheelFrame for each frame with wheel
    // events. modifiers, when not null, gives the modifier state; otherwise
    // the stream's own modifier keys and lock LEDs do.
    explicit EvdevFrames(const Spindrel& filter, std::vector<WheelFrame>* trace = nullptr,
                         ModifierSource* modifiers = nullptr)
        : fFilter(filter), fTrace(trace), fSource(modifiers)
    {
    }

    // The stage of `spindrel evdev` (see EventStage): rewrites every frame
    // that ends among the events, in place. At the end of the stream the
    // pending events go out as they are.
    EventBlock Process(input_event* events, size_t count);

  private:
    // The wheel events of the frame read so far, summed per code.
    struct Sums
    {
        bool wheel = false;                 // any wheel event
        bool classic = false;               // a REL_WHEEL or REL_HWHEEL
        int64 h = 0, w = 0, hh = 0, wh = 0; // REL_HWHEEL, REL_WHEEL and the fine ones
        void Add(const input_event& event);
        // The platform's deltas, in notches or in high-resolution units.
        WheelPair<int64> Deltas(bool notches) const;
    };

    // Rewrites a whole frame in place; returns its new length.
    size_t EndFrame(input_event* frame, size_t length);
    size_t RewriteSecondWheel(input_event* frame, size_t length, const WheelRule& rule,
                              bool turnedUp) const;
    void Trace(const Sums& in, const input_event* frame, size_t length, uint32 state) const;

    const Spindrel& fFilter;
    std::vector<WheelFrame>* fTrace;
    ModifierSource* fSource;
    EvdevModifiers fModifiers;
    Sums fSums;
    size_t fPending = 0; // events of the unfinished frame, already read
};

// True for REL_WHEEL, REL_HWHEEL and their high-resolution codes.
inline bool IsWheelEvent(const input_event& event)
{
    return event.type == EV_REL &&
           (event.code == REL_WHEEL || event.code == REL_HWHEEL || event.code == REL_WHEEL_HI_RES ||
            event.code == REL_HWHEEL_HI_RES);
}

#endif // SPINDREL_EVDEV_FRAMES_H
