// The filter on a Linux evdev event stream, as an interception-tools filter.
// Every event passes unchanged and in order but the wheel events of a frame
// (the events up to a SYN_REPORT), which are rewritten in place:
//
// - A frame's wheel message has the horizontal delta REL_HWHEEL and the
//   vertical delta -REL_WHEEL (the platform scrolls down for positive); the
//   high-resolution codes REL_WHEEL_HI_RES and REL_HWHEEL_HI_RES carry the
//   same movement at 120 per notch.
// - A frame whose notches are the second wheel's (Spindrel::IsSecondWheel
//   on its summed REL_HWHEEL and -REL_WHEEL) becomes one step, times the
//   factor while accelerating, on the horizontal axis, or the vertical one
//   while swapped: its classic events become one event of the step, its
//   high-resolution events one event of 120 times the step. Only whole
//   notches are matched, so a high-resolution reader sees the fractions of a
//   second wheel's notch, in the frames before it, as first-wheel movement,
//   and then the step in place of the notch.
// - Every other wheel event is the first wheel's, and each one, classic or
//   high-resolution, is rewritten by the same linear rule
//   (Spindrel::RuleFor): moved to the other axis while swapped, multiplied
//   exactly by the factor while accelerating, negated where inverted. So a
//   fraction of a notch moves as the notch does, and nothing is dropped.
// - Values are clamped to 32 bits. While the bypass modifier is active,
//   frames pass untouched.
//
// Modifier keys and lock LEDs in the stream give the modifier state at each
// frame's SYN_REPORT (see EvdevModifiers.h).
#ifndef SPINDREL_EVDEV_FRAMES_H
#define SPINDREL_EVDEV_FRAMES_H

#include "EvdevModifiers.h"

#include <Spindrel.h>

#include <linux/input.h>

#include <cstddef>
#include <vector>

// A frame this long without a SYN_REPORT is no frame: it goes out as it came
// rather than growing without bound.
constexpr size_t kMaxFrameEvents = 1024;

// What a stage of the pump made of a block of events.
struct EventBlock
{
    size_t ready;   // events at the front that are done, to go out
    size_t pending; // events right after them that begin an unfinished frame
};

// A wheel frame as the platform's wheel message: its deltas before and after,
// and the modifiers held. High-resolution values count as fractions of a
// notch when the frame has no classic event.
struct WheelFrame
{
    float inH, inV, outH, outV;
    uint32 modifiers;
};

class EvdevFrames
{
  public:
    // trace, when not null, gets a WheelFrame for each frame with wheel events.
    explicit EvdevFrames(const Spindrel& filter, std::vector<WheelFrame>* trace = nullptr)
        : fFilter(filter), fTrace(trace)
    {
    }

    // events[0, count) start with the pending events of the last call, as it
    // left them, and go on with new ones. Rewrites every frame that ends
    // among them, in place; the events that are ready then stand at the
    // front, and the pending ones right after them. At the end of the stream
    // the pending events go out as they are.
    EventBlock Process(input_event* events, size_t count);

  private:
    // The wheel events of the frame read so far, summed per code.
    struct Sums
    {
        bool wheel = false;                 // any wheel event
        bool classic = false;               // a REL_WHEEL or REL_HWHEEL
        int64 h = 0, w = 0, hh = 0, wh = 0; // REL_HWHEEL, REL_WHEEL and the fine ones
        void Add(const input_event& event);
    };

    // Rewrites a whole frame in place; returns its new length.
    size_t EndFrame(input_event* frame, size_t length);
    // direction is the step before acceleration: -1 or +1.
    size_t RewriteSecondWheel(input_event* frame, size_t length, const WheelRule& rule,
                              float direction) const;
    void Trace(const Sums& in, const input_event* frame, size_t length, uint32 state) const;

    const Spindrel& fFilter;
    std::vector<WheelFrame>* fTrace;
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
