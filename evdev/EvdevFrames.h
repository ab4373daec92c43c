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
// Then the Linux host's shape of the wheel (WheelShape), on what goes out:
//
// - When both speeds are whole numbers and nothing of the feel is on, each
//   wheel event is multiplied in place, so that notches stay on their
//   detents; at speed 1 nothing more is done.
// - Otherwise, and whenever high-resolution events go to a copy that takes
//   notches only, each axis's move (its high-resolution total of a frame,
//   or 120 a notch when it has none) goes through the axis's stages
//   (AxisChain.h), each there where its key is on, the speed last, with
//   its exact remainder and the notches made from what it gives. A stage
//   that holds a move gives it out later as a frame of its own: by a later
//   frame's stamp, by the clock it was read at (Due and Release), at a
//   bypassed frame, at Finish or before a Rebind. A bypassed frame and a
//   Rebind start every stage again.
// - A notch never goes out without a high-resolution event of its axis
//   where the copy has high resolution (a wheel of the mouse without it, or
//   the swap, would bring one), bypassed or not: libinput would double
//   every later notch. Where the stream says what the copy has
//   (CopyResolution::Detected), an axis has it from the first
//   high-resolution event written on it, whichever wheel fed it.
// - No wheel event goes out with a value of 0, and a frame left with only
//   its SYN_REPORT does not go out.
//
// On a copy of the daemon's (CopyResolution Both or None), a frame to which
// Spindrel's own factor (a speed, or the rule's while accelerating) gave
// more notches than the mouse sent in it goes out as a frame for each whole
// notch (up to 8, the last with the rest), each with its share of the
// high-resolution total, all at the frame's stamp, its other events in the
// first: a desktop that takes a
// frame's notches as one step (GTK 4 on a wl_seat of version 7) then scrolls
// each. The sums stay exact; spindrel evdev keeps one frame out for each
// frame in, as a pipeline's stream should.
//
// A frame is rewritten where the read left it, and the read's frames go
// out in one piece, but a frame that grows or that began in an earlier
// read: those are rewritten in a buffer of the filter's own.
//
#ifndef SPINDREL_EVDEV_FRAMES_H
#define SPINDREL_EVDEV_FRAMES_H

#include "addon/Spindrel.h"
#include "evdev/AxisChain.h"
#include "evdev/AxisMove.h"
#include "evdev/EvdevModifiers.h"
#include "evdev/EventPump.h"
#include "linuxsettings/LinuxSettings.h"

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// A wheel frame as the platform's wheel message, before and after: its
// deltas in notches when it has a classic event, else in high-resolution
// units; and the modifiers held. With acceleration on, each axis's speed in
// notches a second and the gain in 256ths (0 where the axis did not move);
// a move a stage held goes out as a frame of its own, released, with no
// deltas in. The holding stages' changes of state at the frame.
struct WheelFrame
{
    WheelPair<int64> in, out;
    bool notches;
    uint32 modifiers;
    WheelPair<double> speed{0, 0};
    WheelPair<uint32> gain{0, 0};
    bool released = false;
    StageTransitions transitions = {};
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

    // now is when the events were read: what a stage holds is due by it.
    void Take(input_event* events, size_t count, Microseconds now, FrameSink& out) override;
    std::optional<Microseconds> Due() const override;
    void Release(Microseconds now, FrameSink& out) override;
    // The held steps go out, then the unfinished frame as it is.
    void Finish(FrameSink& out) override;

    // Throws the unfinished frame away: the kernel dropped the rest of it.
    void DropUnfinished();
    // The settings, and the copy, from the next frame on, the unfinished
    // one included; every stage starts again. What the stages hold is
    // dropped: Release it first to keep it.
    void Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy);

  private:
    // The wheel events of the frame read so far, summed per code.
    struct Sums
    {
        bool wheel = false;                 // any wheel event
        bool classic = false;               // a REL_WHEEL or REL_HWHEEL
        bool fine = false;                  // a high-resolution one
        int64 h = 0, w = 0, hh = 0, wh = 0; // REL_HWHEEL, REL_WHEEL and the fine ones
        // Each axis's kinds, as AxisBit masks.
        uint8_t classicAxes = 0, fineAxes = 0;
        void Add(const input_event& event);
        // The platform's deltas, in notches or in high-resolution units.
        WheelPair<int64> Deltas(bool notches) const;
    };

    // An axis in a mask of axes.
    static constexpr uint8_t AxisBit(bool vertical) { return vertical ? 2 : 1; }
    // Which kinds of wheel event a frame has on each axis, as AxisBit masks.
    struct AxisKinds
    {
        uint8_t classic = 0, fine = 0;
    };

    // A frame being rewritten: where it is in the read taken, or in fFrame
    // once it is ours (it grew, or began in an earlier read).
    struct WorkFrame
    {
        input_event* events;
        size_t length;
        bool own;
    };

    // The frames of a read, each held step let out by their stamps.
    void TakeFrames(input_event* events, size_t count, FrameSink& out);
    // The unfinished frame, an event at a time, in fFrame.
    void Add(const input_event& event, FrameSink& out);
    // A frame of the read taken, whole: rewritten where it is, and added to
    // the run, or put once it had to grow.
    void EndFrameInRead(input_event* events, size_t count, const Sums& in, FrameSink& out);
    // The frame's events join the run, behind what it holds.
    void Append(input_event* events, size_t count);
    // Puts the run: before anything the frames make elsewhere goes out.
    void PutRun(FrameSink& out);
    bool Holding() const { return fMayHold && HoldsAny(); }
    bool HoldsAny() const;
    // Puts what the stages hold, as the deadline lets them.
    void PutHeld(const Deadline& by, FrameSink& out);
    // A held move, as a frame of its own, stamped as its last frame was.
    void PutStep(bool vertical, const AxisMove& move, const StageTransitions& seen, FrameSink& out);
    void RestartStages();
    // Rewrites the frame, which ends with its SYN_REPORT; with no wheel
    // event, it stays as it is.
    void EndFrame(WorkFrame& frame, const Sums& in, FrameSink& out);
    // Moves the frame into fFrame, where it may grow.
    void Own(WorkFrame& frame);
    uint32 StateAtFrameEnd();
    // The rule under the state, kept while the state stays.
    const WheelRule& RuleAt(uint32 state);
    // Whether the frame's notches are the second wheel's.
    bool IsSecondWheel(const Sums& in) const;
    // The frame moved by the rule and multiplied by whole speeds, where it
    // is.
    void MoveInPlace(WorkFrame& frame, const WheelRule& rule, const Sums& in);
    size_t RewriteSecondWheel(WorkFrame& frame, const WheelRule& rule, bool turnedUp);
    // Where the copy has high resolution, an axis's notches without it get
    // their high-resolution event; kinds tells which axes may need one.
    void GiveNotchesFineEvents(WorkFrame& frame, const AxisKinds& kinds);
    // Where the factor made more notches than came, puts the frame as a
    // frame a notch, leaving it empty.
    // sent: the notches the frame's moves came with, before the factor.
    void SplitNotches(WorkFrame& frame, int64 sent, FrameSink& out);
    // The frame moved by the rule, through each axis's stages. Returns the
    // notches its moves came with, before the speed's factor.
    int64 MoveStaged(WorkFrame& frame, const WheelRule& rule, const Sums& in,
                     StageTransitions& seen);
    // The events an axis's move makes: its notches, and its
    // high-resolution event where the copy has them.
    size_t WriteAxis(bool vertical, const AxisMove& move, input_event* out) const;
    bool HasFine(bool vertical) const;
    // The kinds of wheel event on each axis that goes out: from the axes
    // that feed it under the rule, or all on the step's axis for the
    // second wheel.
    static AxisKinds KindsOut(const Sums& in, bool swapped, const AxisDelta<int64>* step);
    // The copy's axes that high-resolution events have reached.
    void NoteFine(const Sums& in, const AxisKinds& kinds);
    void Trace(const Sums& in, const input_event* events, size_t count, uint32 state, bool released,
               const StageTransitions& seen) const;

    const Spindrel* fFilter;
    WheelShape fShape;
    CopyResolution fCopy;
    std::vector<WheelFrame>* fTrace;
    ModifierSource* fSource;
    uint32 fTested;
    // Whether frames take the stages: a speed that is not whole, or a
    // feel; and whether whole speeds other than 1 multiply in place.
    bool fStaged = false;
    bool fMultiplied = false;
    bool fMayHold = false; // a stage can hold a move back
    // Whether the patterns can match at all: on Linux they are NaN unless
    // the file sets one.
    bool fSecondWheelPossible = false;
    // The rule of the last state asked, and whether it moves anything.
    bool fRuleKnown = false;
    uint32 fRuleState = 0;
    WheelRule fRule{};
    bool fRuleIdentity = true;
    EvdevModifiers fModifiers;
    // The source's answer within one Take, and when it read the events.
    bool fStateAsked = false;
    uint32 fAsked = 0;
    Microseconds fRead = 0;
    // Where a stage holds: the stamp of the last frame gone through.
    Microseconds fLastStamp = std::numeric_limits<Microseconds>::min();
    Sums fSums;
    AxisChain fChains[2];           // horizontal, vertical
    WheelPair<double> fSpeed{0, 0}; // for the trace: each axis's last move's
    WheelPair<uint32> fGain{0, 0};
    uint8_t fFineSeen = 0; // the axes, for CopyResolution::Detected
    size_t fLength = 0;    // events of the unfinished frame
    // Within a Take: the frames of the read done and not yet put, where
    // they are.
    input_event* fRun = nullptr;
    size_t fRunLength = 0;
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
