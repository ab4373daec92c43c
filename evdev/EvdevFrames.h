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
// Then the Linux host's speed (WheelShape), on what goes out:
//
// - When both speeds are whole numbers, each wheel event is multiplied in
//   place, so that notches stay on their detents.
// - Otherwise, and whenever high-resolution events go to a copy that takes
//   notches only, each axis's high-resolution total of a frame (or 120 a
//   notch when it has none) is scaled by p/q with an exact remainder r:
//   n = p*v + r, out = n/q truncated toward zero, r = n - out*q. r restarts
//   at a reversal, when the rule's factor changes, while bypassed and at a
//   Rebind, so that over any run one way the output is p*sum(v)/q exactly.
//   The notches are made from the output: its total not yet given out as
//   notches is kept (across reversals, as the kernel keeps its own), and
//   whole notches go out with the high-resolution event that completed
//   them.
// - A notch never goes out without a high-resolution event of its axis
//   where the copy has high resolution (a wheel of the mouse without it, or
//   the swap, would bring one), bypassed or not: libinput would double
//   every later notch.
// - No wheel event goes out with a value of 0, and a frame left with only
//   its SYN_REPORT does not go out.
//
// And the Linux host's feel of the wheel, when on (WheelShape::IsFelt),
// always on the scaled path, each axis after the rule:
//
// - The debounce (WheelDebounce.h) first: a frame whose axis it holds goes
//   out without that axis's wheel events; a held step goes out later as a
//   frame of its own, by its frames' stamps, by the clock it was read at
//   (Due and Release), or at Finish.
// - Then the acceleration: the axis's speed from its frames' stamps
//   (WheelPace.h) gives a gain in 256ths (WheelCurve.h), and the factor is
//   p*gain/(q*256), whose denominator does not change with the gain, so the
//   remainder carries over exactly. A bypassed frame and a Rebind start the
//   measure, the remainders and the debounce again.
//
#ifndef SPINDREL_EVDEV_FRAMES_H
#define SPINDREL_EVDEV_FRAMES_H

#include "addon/Spindrel.h"
#include "evdev/AxisMove.h"
#include "evdev/EvdevModifiers.h"
#include "evdev/EventPump.h"
#include "evdev/WheelDebounce.h"
#include "evdev/WheelPace.h"
#include "linuxsettings/LinuxSettings.h"

#include <linux/input.h>

#include <cstddef>
#include <vector>

// A wheel frame as the platform's wheel message, before and after: its
// deltas in notches when it has a classic event, else in high-resolution
// units; and the modifiers held. With acceleration on, each axis's speed in
// notches a second and the gain in 256ths (0 where the axis did not move);
// a step the debounce held goes out as a frame of its own, released, with
// no deltas in.
struct WheelFrame
{
    WheelPair<int64> in, out;
    bool notches;
    uint32 modifiers;
    WheelPair<double> speed{0, 0};
    WheelPair<uint32> gain{0, 0};
    bool released = false;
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

// Which high-resolution codes the reader of the frames has.
enum class CopyResolution
{
    Detected, // spindrel evdev's: an axis has them from its first such event in the stream
    Both,     // a copy that declares both
    None      // a copy that declares neither: it gets notches only
};

class EvdevFrames final : public EventStage
{
  public:
    // filter must outlive the frames. trace, when not null, gets a
    // WheelFrame for each frame with wheel events. modifiers, when not null,
    // gives the modifier state, asked once for each Take that holds a wheel
    // frame; otherwise the stream's own modifier keys and lock LEDs do (see
    // EvdevModifiers.h), at each frame's SYN_REPORT. Allocates nothing but
    // the trace's entries.
    explicit EvdevFrames(const Spindrel& filter, const WheelShape& shape = {},
                         CopyResolution copy = CopyResolution::Detected,
                         std::vector<WheelFrame>* trace = nullptr,
                         ModifierSource* modifiers = nullptr);

    // now is when the events were read: the debounce's held steps are due
    // a window after it.
    void Take(const input_event* events, size_t count, Microseconds now, FrameSink& out) override;
    std::optional<Microseconds> Due() const override;
    void Release(Microseconds now, FrameSink& out) override;
    // The held steps go out, then the unfinished frame as it is.
    void Finish(FrameSink& out) override;

    // Throws the unfinished frame away: the kernel dropped the rest of it.
    void DropUnfinished();
    // The settings, and the copy, from the next frame on, the unfinished
    // one included; the speed's remainders and measure start again. Held
    // steps are dropped: Release them first to keep them.
    void Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy);

  private:
    // The wheel events of the frame read so far, summed per code.
    struct Sums
    {
        bool wheel = false;                 // any wheel event
        bool classic = false;               // a REL_WHEEL or REL_HWHEEL
        bool fine = false;                  // a high-resolution one
        int64 h = 0, w = 0, hh = 0, wh = 0; // REL_HWHEEL, REL_WHEEL and the fine ones
        void Add(const input_event& event);
        // The platform's deltas, in notches or in high-resolution units.
        WheelPair<int64> Deltas(bool notches) const;
    };

    // An axis's state between frames.
    struct Axis
    {
        Int128 remainder = 0;
        int direction = 0;     // of the last frame that moved it: -1 or 1
        uint32 multiplier = 1; // the rule's, at that frame
        int64 pending = 0;     // output not yet given out as notches
        bool fineSeen = false; // for CopyResolution::Detected
        WheelPace pace;
        WheelDebounce debounce;
        double speed = 0; // measured at the last frame, for the trace
        uint32 gain = 0;
    };

    void Add(const input_event& event, FrameSink& out);
    // Puts the held steps: those past their window by time, a frame's
    // stamp, or every one.
    void PutExpired(Microseconds time, FrameSink& out);
    void PutHeld(FrameSink& out);
    void PutStep(bool vertical, const HeldStep& step, FrameSink& out);
    // The axes start again: after a bypassed frame, at a Rebind.
    void ResetAxes();
    // Rewrites the whole frame in fFrame and puts it.
    void EndFrame(FrameSink& out);
    uint32 StateAtFrameEnd();
    // The frame moved by the rule and multiplied by whole speeds, in place.
    void MoveInPlace(const WheelRule& rule, const Sums& in);
    size_t RewriteSecondWheel(const WheelRule& rule, bool turnedUp);
    void GiveNotchesFineEvents();
    // The frame moved by the rule, through the debounce, with its speed and
    // gain scaled.
    void MoveScaled(const WheelRule& rule, const Sums& in);
    size_t ScaleAxis(bool vertical, const AxisMove& in, uint32 multiplier, Microseconds time,
                     input_event* out);
    bool HasFine(bool vertical) const;
    void Trace(const Sums& in, const input_event* events, size_t count, uint32 state,
               bool released) const;

    const Spindrel* fFilter;
    WheelShape fShape;
    CopyResolution fCopy;
    std::vector<WheelFrame>* fTrace;
    ModifierSource* fSource;
    uint32 fTested;
    EvdevModifiers fModifiers;
    // The source's answer within one Take, and when it read the events.
    bool fStateAsked = false;
    uint32 fAsked = 0;
    Microseconds fRead = 0;
    Sums fSums;
    Axis fAxes[2];      // horizontal, vertical
    size_t fLength = 0; // events of the unfinished frame
    // Room for the events the speed adds: a notch and a high-resolution
    // event on each axis, where the frame had at least one wheel event.
    static constexpr size_t kAddedEvents = 3;
    input_event fFrame[kMaxFrameEvents + kAddedEvents];
};

// True for REL_WHEEL, REL_HWHEEL and their high-resolution codes.
inline bool IsWheelEvent(const input_event& event)
{
    return event.type == EV_REL &&
           (event.code == REL_WHEEL || event.code == REL_HWHEEL || event.code == REL_WHEEL_HI_RES ||
            event.code == REL_HWHEEL_HI_RES);
}

#endif // SPINDREL_EVDEV_FRAMES_H
