// The filter on a Linux evdev event stream, for both Linux routes: the
// daemon's copy of each mouse, and spindrel evdev in a pipeline. Every
// event passes unchanged and in order but the wheel events of a frame (the
// events up to a SYN_REPORT), which are rewritten by the filter's own rule
// (addon/WheelRule.h):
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
// Where a frame ends is decided here alone: at its SYN_REPORT, or when it
// grows to kMaxFrameEvents without one, in which case it goes out as it came.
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
// it: the daemon asks the kernel for its keyboards' state.
class ModifierSource
{
  public:
    // The modifiers on now, as the platform's bits; only the bits of wanted
    // need be right.
    virtual uint32 State(uint32 wanted) = 0;

  protected:
    ~ModifierSource() = default;
};

// The modifier bits a record's rule can test: what a ModifierSource is asked
// for.
uint32 ModifiersTested(const Spindrel& filter);

class EvdevFrames final : public EventStage
{
  public:
    // trace, when not null, gets a WheelFrame for each frame with wheel
    // events. modifiers, when not null, gives the modifier state, asked once
    // for each Take that holds a wheel frame; otherwise the stream's own
    // modifier keys and lock LEDs do (see EvdevModifiers.h), at each frame's
    // SYN_REPORT. Allocates nothing but the trace's entries.
    explicit EvdevFrames(const Spindrel& filter, std::vector<WheelFrame>* trace = nullptr,
                         ModifierSource* modifiers = nullptr);

    void Take(const input_event* events, size_t count, Microseconds now, FrameSink& out) override;
    // The unfinished frame goes out as it is.
    void Finish(FrameSink& out) override;

    // Throws the unfinished frame away: the kernel dropped the rest of it.
    void DropUnfinished();
    // The settings from the next frame on, the unfinished one included.
    void Rebind(const Spindrel& filter);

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

    void Add(const input_event& event, FrameSink& out);
    // Rewrites the whole frame in fFrame and puts it.
    void EndFrame(FrameSink& out);
    uint32 StateAtFrameEnd();
    size_t RewriteSecondWheel(const WheelRule& rule, bool turnedUp);
    void Trace(const Sums& in, uint32 state) const;

    const Spindrel* fFilter;
    std::vector<WheelFrame>* fTrace;
    ModifierSource* fSource;
    uint32 fTested;
    EvdevModifiers fModifiers;
    // The source's answer within one Take.
    bool fStateAsked = false;
    uint32 fAsked = 0;
    Sums fSums;
    size_t fLength = 0; // events of the unfinished frame
    input_event fFrame[kMaxFrameEvents];
};

// True for REL_WHEEL, REL_HWHEEL and their high-resolution codes.
inline bool IsWheelEvent(const input_event& event)
{
    return event.type == EV_REL &&
           (event.code == REL_WHEEL || event.code == REL_HWHEEL || event.code == REL_WHEEL_HI_RES ||
            event.code == REL_HWHEEL_HI_RES);
}

#endif // SPINDREL_EVDEV_FRAMES_H
