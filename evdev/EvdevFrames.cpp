/*
 * Rewrites a stream of evdev events frame by frame, moving wheel events by the filter's rule. Take
 * works in the read's own buffer and lends finished frames out in runs; a frame cut off by the end
 * of a read is gathered in fFrame instead. Either way EndFrame picks the path: bypass, a rewrite
 * in place or the axis chains, after which SplitNotches may spread a large turn over several
 * frames. Since the chains can hold moves back, Due and Release serve the clock between reads, and
 * Finish empties everything at the end. A move that a frame's arrival releases goes out before
 * that frame.
 */
#include "evdev/EvdevFrames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The one place the two conventions meet: evdev's vertical wheel counts up
// for positive, the platform's down, so a vertical value changes its sign on
// the way either way.
int64 InOtherConvention(bool vertical, int64 value)
{
    // The change is its own inverse, so one function serves reading and writing: an evdev wheel
    // value of 1 becomes -1 in Moved, and -1 becomes 1 again in Write.
    return vertical ? -value : value;
}

int32 Clamped(int64 value)
{
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32>(value);
}

uint16_t CodeOf(bool vertical, bool highResolution)
{
    if (vertical)
        return highResolution ? REL_WHEEL_HI_RES : REL_WHEEL;
    return highResolution ? REL_HWHEEL_HI_RES : REL_HWHEEL;
}

bool IsVertical(uint16_t code)
{
    return code == REL_WHEEL || code == REL_WHEEL_HI_RES;
}

bool IsHighResolution(uint16_t code)
{
    return code == REL_WHEEL_HI_RES || code == REL_HWHEEL_HI_RES;
}

bool IsFrameEnd(const input_event& event)
{
    return event.type == EV_SYN && event.code == SYN_REPORT;
}

// Writes a platform delta into a wheel event of the same resolution; times
// a whole speed other than 1, in 128 bits.
void Write(input_event& event, const AxisDelta<int64>& delta)
{
    // The resolution comes from the event's old code and the axis from the delta: a rule can
    // change the axis, but not the kind of event.
    event.code = CodeOf(delta.vertical, IsHighResolution(event.code));
    event.value = Clamped(InOtherConvention(delta.vertical, delta.value));
}

void Write(input_event& event, const AxisDelta<int64>& delta, uint32 speed)
{
    event.code = CodeOf(delta.vertical, IsHighResolution(event.code));
    // An int64 times a uint32 can need 96 bits, so the product is made in 128 and clamped only
    // afterwards.
    event.value = ClampedTo32(Int128{InOtherConvention(delta.vertical, delta.value)} * speed);
}

// A first-wheel event moved by the rule.
AxisDelta<int64> Moved(const input_event& event, const WheelRule& rule)
{
    const bool vertical = IsVertical(event.code);
    return ApplyRule(rule, vertical, InOtherConvention(vertical, int64{event.value}));
}

int64 Size(int64 value)
{
    return value < 0 ? -value : value;
}

const WheelSpeed& SpeedOf(const WheelShape& shape, bool vertical)
{
    return vertical ? shape.vertical : shape.horizontal;
}

} // namespace

WheelPair<float> NotchFractions(const WheelPair<int64>& units)
{
    // Turns units into notches: 60 units give 0.5, 240 give 2.
    const float notch = static_cast<float>(kUnitsPerNotch);
    return {static_cast<float>(units.h) / notch, static_cast<float>(units.v) / notch};
}

// The default case counts any code but the three named as horizontal high resolution, so callers
// test IsWheelEvent first. Values are summed in evdev's directions; Deltas turns them to the
// platform's.
void EvdevFrames::Sums::Add(const input_event& event)
{
    wheel = true;
    switch (event.code) {
    case REL_WHEEL:
        w += event.value;
        classic = true;
        classicAxes |= AxisBit(true);
        break;
    case REL_HWHEEL:
        h += event.value;
        classic = true;
        classicAxes |= AxisBit(false);
        break;
    case REL_WHEEL_HI_RES:
        wh += event.value;
        fine = true;
        fineAxes |= AxisBit(true);
        break;
    default:
        hh += event.value;
        fine = true;
        fineAxes |= AxisBit(false);
        break;
    }
}

// Tells which axes of the copy a frame feeds with notches and which with high resolution. A
// second-wheel step puts both kinds on the step's axis, whatever axis they came from; otherwise
// the bits stay or trade places.
EvdevFrames::AxisKinds EvdevFrames::KindsOut(const Sums& in, bool swapped,
                                             const AxisDelta<int64>* step)
{
    if (step != nullptr) {
        const uint8_t axis = AxisBit(step->vertical);
        return {in.classic ? axis : uint8_t{0}, in.fine ? axis : uint8_t{0}};
    }
    // The swap trades the axes' bits.
    const auto traded = [swapped](uint8_t axes) {
        // Exchanges the two bits: 1 becomes 2, 2 becomes 1, and 3 stays 3.
        return swapped ? static_cast<uint8_t>((axes & 1) << 1 | axes >> 1) : axes;
    };
    return {traded(in.classicAxes), traded(in.fineAxes)};
}

WheelPair<int64> EvdevFrames::Sums::Deltas(bool notches) const
{
    return notches ? WheelPair<int64>{h, InOtherConvention(true, w)}
                   : WheelPair<int64>{hh, InOtherConvention(true, wh)};
}

uint32 ModifiersTested(const Spindrel& filter)
{
    // With a speedup_factor of 0 the acceleration key is left out of the mask that the modifier
    // source is asked with.
    return (filter.speedup_factor != 0 ? filter.accel_key : 0) | filter.wheel_toggle_key |
           filter.bypass_key;
}

EvdevFrames::EvdevFrames(const Spindrel& filter, const WheelShape& shape, CopyResolution copy,
                         std::vector<WheelFrame>* trace, ModifierSource* modifiers)
    : fFilter(&filter), fTrace(trace), fSource(modifiers)
{
    Rebind(filter, shape, copy);
}

// Takes on new settings. The chains are bound anew, so a move they still hold is lost unless it
// was put out before. An unfinished frame and fFineSeen are left alone, as they belong to the
// stream and not to the settings.
void EvdevFrames::Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy)
{
    fFilter = &filter;
    fShape = shape;
    fCopy = copy;
    fTested = ModifiersTested(filter);
    // Chooses the path for later frames: a whole shape that is not felt can be multiplied event by
    // event in MoveInPlace, any other goes through the chains.
    fStaged = !shape.IsWhole() || shape.IsFelt();
    fMultiplied = !shape.IsIdentity();
    for (const bool vertical : {false, true})
        fChains[vertical].Bind(shape, vertical);
    fMayHold = fChains[0].MayHold() || fChains[1].MayHold();
    // Only NaN differs from itself, so this asks whether at least one of the two values is a
    // number. Both axes must pass, or IsSecondWheel answers no without asking the filter.
    const auto possible = [](float one, float other) { return one == one || other == other; };
    fSecondWheelPossible =
        possible(filter.x2_up, filter.x2_down) && possible(filter.y2_up, filter.y2_down);
    // The cached rule came from the old filter; RuleAt would go on returning it for as long as the
    // modifiers stayed the same.
    fRuleKnown = false;
    fSpeed = {0, 0};
    fGain = {0, 0};
}

void EvdevFrames::RestartStages()
{
    for (AxisChain& chain : fChains)
        chain.Restart();
}

// Whether high-resolution events may be written on this axis of the copy: settled by Both or None,
// and with Detected true from the first such event that fed the axis.
bool EvdevFrames::HasFine(bool vertical) const
{
    switch (fCopy) {
    case CopyResolution::Detected:
        break;
    case CopyResolution::Both:
        return true;
    case CopyResolution::None:
        return false;
    }
    return (fFineSeen & AxisBit(vertical)) != 0;
}

void EvdevFrames::NoteFine(const Sums& in, const AxisKinds& kinds)
{
    if (!in.fine || fCopy != CopyResolution::Detected)
        return;
    fFineSeen |= kinds.fine;
}

void EvdevFrames::DropUnfinished()
{
    fLength = 0;
    fSums = Sums{};
}

bool EvdevFrames::HoldsAny() const
{
    return fChains[0].Due() || fChains[1].Due();
}

void EvdevFrames::Take(input_event* events, size_t count, Microseconds now, FrameSink& out)
{
    // Each read asks the modifier source anew, at its first wheel frame; StateAtFrameEnd keeps the
    // answer for the rest of the read.
    fStateAsked = false;
    fRead = now;
    TakeFrames(events, count, out);
}

void EvdevFrames::TakeFrames(input_event* events, size_t count, FrameSink& out)
{
    size_t at = 0;
    // The frame left unfinished by the last read, an event at a time.
    while (at < count && fLength > 0)
        Add(events[at++], out);
    // Still unfinished means that the whole read went into fFrame. Past this point fLength is 0,
    // so fFrame is free as room for a frame that has to grow.
    if (fLength > 0)
        return;
    // Then the frames of this read, rewritten where they are: those done
    // gather behind the run's end, to go out in one piece.
    fRun = events + at;
    fRunLength = 0;
    Sums sums;
    size_t frame = at;
    for (; at < count; at++) {
        const input_event& event = events[at];
        if (fSource == nullptr)
            fModifiers.Observe(event);
        if (IsFrameEnd(event)) {
            // Taken before the frame is rewritten, but stored in fLastStamp only afterwards:
            // PutStep raises a released step's time to fLastStamp, which must still be the
            // previous frame's stamp while this one is being ended.
            const Microseconds stamp = fMayHold ? EventTime(event) : 0;
            if (sums.wheel || Holding()) {
                EndFrameInRead(events + frame, at + 1 - frame, sums, out);
                sums = Sums{};
            } else {
                // Nothing to move and nothing held: the frame at most closes up a gap that dropped
                // events left.
                Append(events + frame, at + 1 - frame);
            }
            if (fMayHold)
                fLastStamp = stamp;
            frame = at + 1;
            continue;
        }
        if (IsWheelEvent(event))
            sums.Add(event);
        // A frame as long as a frame may be goes out as it came.
        if (at + 1 - frame == kMaxFrameEvents) {
            // Held moves are older, so they go first. The test for a frame end comes earlier, so a
            // frame of exactly kMaxFrameEvents that ends in SYN_REPORT is still moved by the rule.
            PutHeld({Deadline::Now}, out);
            NoteFine(sums, KindsOut(sums, false, nullptr));
            Append(events + frame, kMaxFrameEvents);
            sums = Sums{};
            frame = at + 1;
        }
    }
    // The frame not finished yet waits for the next read.
    std::memcpy(fFrame, events + frame, (count - frame) * sizeof fFrame[0]);
    // Fewer than kMaxFrameEvents are left, since a full frame went out in the loop. Their sums are
    // kept with them, so Add goes on without reading them again.
    fLength = count - frame;
    fSums = sums;
    PutRun(out);
    fRun = nullptr;
}

// The run's end never lies past the frame, so events only move towards the front, and the two
// ranges may overlap. If the first frame, of 3 events, was dropped, the next one moves from index
// 3 to 0.
void EvdevFrames::Append(input_event* events, size_t count)
{
    input_event* end = fRun + fRunLength;
    if (end != events)
        std::memmove(end, events, count * sizeof *events);
    fRunLength += count;
}

void EvdevFrames::PutRun(FrameSink& out)
{
    if (fRunLength == 0)
        return;
    // The read's buffer holds them until the caller writes what was put.
    out.Lend(fRun, fRunLength);
    // Later frames gather behind the part just lent, or Append would overwrite events that the
    // caller has yet to write.
    fRun += fRunLength;
    fRunLength = 0;
}

// Ends a frame that lies whole in the read. A wheel frame left with only its SYN_REPORT is
// dropped, while a frame that came without wheel events is kept even when it holds nothing else.
[[gnu::always_inline]] inline void EvdevFrames::EndFrameInRead(input_event* events, size_t count,
                                                               const Sums& in, FrameSink& out)
{
    WorkFrame frame{events, count, false};
    EndFrame(frame, in, out);
    if (frame.own) {
        // It grew into fFrame: what came before it goes out first, and the
        // run goes on after its place in the read.
        PutRun(out);
        if (frame.length > 1)
            out.Put(frame.events, frame.length);
        fRun = events + count;
    } else if (frame.length > 1 || !in.wheel) {
        Append(frame.events, frame.length);
    }
}

std::optional<Microseconds> EvdevFrames::Due() const
{
    if (!fMayHold)
        return std::nullopt;
    // The sooner of the two axes' times, or the only one; without either, no wake-up by the clock
    // is needed.
    const std::optional<Microseconds> h = fChains[0].Due(), v = fChains[1].Due();
    if (h && v)
        return std::min(*h, *v);
    return h ? h : v;
}

void EvdevFrames::Release(Microseconds now, FrameSink& out)
{
    if (fMayHold)
        PutHeld({Deadline::Clock, now}, out);
}

// An unfinished frame goes out as it came, with no SYN_REPORT added. Add relies on this too, for a
// frame that has reached kMaxFrameEvents.
void EvdevFrames::Finish(FrameSink& out)
{
    PutHeld({Deadline::Now}, out);
    if (fLength > 0) {
        NoteFine(fSums, KindsOut(fSums, false, nullptr));
        out.Put(fFrame, fLength);
    }
    DropUnfinished();
}

// A chain may have several moves to give, so each is asked until it has none, the vertical first.
// The transitions are cleared in between, so that each trace entry tells only its own.
void EvdevFrames::PutHeld(const Deadline& by, FrameSink& out)
{
    if (!fMayHold)
        return;
    for (const bool vertical : {true, false}) {
        AxisMove move;
        StageTransitions seen;
        while (fChains[vertical].GiveOut(by, &move, fTrace != nullptr ? &seen : nullptr)) {
            PutStep(vertical, move, seen, out);
            seen = {};
        }
    }
}

void EvdevFrames::PutStep(bool vertical, const AxisMove& move, const StageTransitions& seen,
                          FrameSink& out)
{
    // At most two events from WriteAxis, and the SYN_REPORT.
    input_event made[3];
    fSpeed = {0, 0};
    fGain = {0, 0};
    (vertical ? fSpeed.v : fSpeed.h) = move.speed;
    (vertical ? fGain.v : fGain.h) = move.gain;
    size_t count = WriteAxis(vertical, move, made);
    // A move short of a whole notch, on an axis without high resolution, leaves nothing to write,
    // and a lone SYN_REPORT is not sent.
    if (count == 0)
        return;
    made[count++] = {{}, EV_SYN, SYN_REPORT, 0};
    // Never stamped before a frame already out: a step let out after the
    // frames of a late read goes out at the last of them.
    const Microseconds time = std::max(move.time, fLastStamp);
    for (size_t i = 0; i < count; i++) {
        // 1234567 microseconds become 1 second and 234567 microseconds.
        made[i].input_event_sec = time / 1000000;
        made[i].input_event_usec = time % 1000000;
    }
    if (fTrace != nullptr)
        Trace(Sums{}, made, count, 0, true, seen);
    // After the frames of the read that came before it.
    PutRun(out);
    out.Put(made, count);
}

void EvdevFrames::Add(const input_event& event, FrameSink& out)
{
    if (fSource == nullptr)
        fModifiers.Observe(event);
    fFrame[fLength++] = event;
    if (IsFrameEnd(event)) {
        // Own is set from the start, because the frame already lies in fFrame. Clearing fLength
        // below leaves the events there readable, as the frame carries its own length.
        WorkFrame frame{fFrame, fLength, true};
        const Sums in = fSums;
        fSums = Sums{};
        fLength = 0;
        const Microseconds stamp = EventTime(event);
        EndFrame(frame, in, out);
        // A frame that SplitNotches has put itself comes back with length 0 and is not put again.
        if (frame.length > 1 || !in.wheel)
            out.Put(frame.events, frame.length);
        if (fMayHold)
            fLastStamp = stamp;
        return;
    }
    if (IsWheelEvent(event))
        fSums.Add(event);
    // A frame as long as a frame may be goes out as it came.
    if (fLength == kMaxFrameEvents)
        Finish(out);
}

// Without a source, the state is what the stream's own events have shown up to this frame. With
// one, all frames of a read share a single answer.
uint32 EvdevFrames::StateAtFrameEnd()
{
    if (fSource == nullptr)
        return fModifiers.State();
    if (!fStateAsked) {
        fAsked = fSource->State(fTested);
        fStateAsked = true;
    }
    return fAsked;
}

[[gnu::always_inline]] inline void EvdevFrames::EndFrame(WorkFrame& frame, const Sums& in,
                                                         FrameSink& out)
{
    // A frame's stamp can end a wait even when it has no wheel events, so this stands before the
    // return below.
    if (Holding())
        PutHeld({Deadline::Stamp, EventTime(frame.events[frame.length - 1])}, out);
    if (!in.wheel)
        return;
    const uint32 state = StateAtFrameEnd();
    const WheelRule& rule = RuleAt(state);
    if (rule.bypass) {
        // Untouched, but that the copy's rule holds; what was held goes
        // out first.
        PutHeld({Deadline::Now}, out);
        RestartStages();
        fSpeed = {0, 0};
        fGain = {0, 0};
        const AxisKinds kinds = KindsOut(in, false, nullptr);
        NoteFine(in, kinds);
        if (in.classic && fCopy != CopyResolution::None)
            GiveNotchesFineEvents(frame, kinds);
    } else if (fStaged || (in.fine && fCopy == CopyResolution::None)) {
        // A frame with high-resolution events also comes here when the copy has none: WriteAxis
        // then leaves the units out and writes only the notches that the chain made of them.
        StageTransitions seen;
        const int64 sent = MoveStaged(frame, rule, in, seen);
        // Traced before the split, which may empty the frame, so the entry shows the turn as a
        // whole.
        if (fTrace != nullptr)
            Trace(in, frame.events, frame.length, state, false, seen);
        if (fCopy != CopyResolution::Detected && in.classic)
            SplitNotches(frame, sent, out);
        return;
    } else {
        MoveInPlace(frame, rule, in);
    }
    if (fTrace != nullptr)
        Trace(in, frame.events, frame.length, state, false, {});
    // What counts as sent here is what the device turned: 1 notch that became 3 is split, while 3
    // that stayed 3 go out in one frame.
    if (fCopy != CopyResolution::Detected && in.classic && !rule.bypass)
        SplitNotches(frame, Size(in.h) + Size(in.w), out);
}

const WheelRule& EvdevFrames::RuleAt(uint32 state)
{
    // The rule is worked out again only when the modifiers change. MoveInPlace reads
    // fRuleIdentity, which is set here, so RuleAt has to come first. The reference returned is to
    // fRule itself, which the next change overwrites.
    if (!fRuleKnown || state != fRuleState) {
        fRule = fFilter->RuleFor(state);
        fRuleIdentity = fRule.IsIdentity();
        fRuleState = state;
        fRuleKnown = true;
    }
    return fRule;
}

bool EvdevFrames::IsSecondWheel(const Sums& in) const
{
    // Judged by notches alone: a frame with only high-resolution events is never taken for the
    // second wheel.
    if (!in.classic || !fSecondWheelPossible)
        return false;
    const WheelPair<int64> notches = in.Deltas(true);
    return fFilter->IsSecondWheel(static_cast<float>(notches.h), static_cast<float>(notches.v));
}

namespace {

// At most this many frames a frame, the last with the rest of the notches:
// the frames of a read go to each reader of the copy in one burst, and the
// kernel keeps only about a hundred events for a reader between its reads.
const int64 kMostSplitFrames = 8;

// An axis's part j of parts: a notch each, the last with what is left, and
// its share of the high-resolution total.
struct AxisShare
{
    int64 notches = 0, fine = 0;
    int64 parts = 0;

    void Of(int64 allNotches, int64 allFine, int64 frames)
    {
        // An axis without notches gets 0 parts, and FineAt then leaves its whole high-resolution
        // total in the first frame.
        parts = std::min(Size(allNotches), frames);
        notches = allNotches;
        fine = allFine;
    }
    int64 NotchesAt(int64 j) const
    {
        if (j >= parts)
            return 0;
        const int64 one = notches < 0 ? -1 : 1;
        // For -10 notches in 8 parts, parts 0 to 6 are -1 each and part 7 is -10 + 7 = -3.
        return j + 1 < parts ? one : notches - one * (parts - 1);
    }
    int64 FineAt(int64 j) const
    {
        if (parts == 0)
            return j == 0 ? fine : 0;
        // Differences of running totals, so that rounding loses nothing: 250 units in 3 parts give
        // 83, 83 and 84.
        return j >= parts ? 0 : fine * (j + 1) / parts - fine * j / parts;
    }
};

} // namespace

// Spreads a turn of more notches than sent over several frames and puts them all itself. A
// vertical notch that became 3, with 360 units, goes out as three frames of 1 notch and 120 units
// each. The early returns come before the first change, so the frame is then still whole for the
// caller to put.
void EvdevFrames::SplitNotches(WorkFrame& frame, int64 sent, FrameSink& out)
{
    int64 notches[2] = {0, 0}, fine[2] = {0, 0};
    for (size_t i = 0; i < frame.length; i++) {
        const input_event& event = frame.events[i];
        if (IsWheelEvent(event))
            (IsHighResolution(event.code) ? fine : notches)[IsVertical(event.code)] += event.value;
    }
    // The axis with more notches sets the number of frames; the other runs out of parts sooner and
    // is missing from the later ones.
    const int64 frames = std::min(std::max(Size(notches[0]), Size(notches[1])), kMostSplitFrames);
    if (Size(notches[0]) + Size(notches[1]) <= sent || frames <= 1)
        return;
    AxisShare shares[2];
    for (const bool vertical : {false, true}) {
        shares[vertical].Of(notches[vertical], fine[vertical], frames);
        // Each notch goes with high resolution where the copy has it, or
        // the frame stays whole.
        if (HasFine(vertical) && Size(fine[vertical]) < shares[vertical].parts)
            return;
    }
    // The first: the frame itself, its wheel events cut to their first part.
    bool written[2][2] = {{false, false}, {false, false}}; // [vertical][fine]
    size_t kept = 0;
    for (size_t i = 0; i < frame.length; i++) {
        input_event event = frame.events[i];
        if (IsWheelEvent(event)) {
            const bool vertical = IsVertical(event.code), isFine = IsHighResolution(event.code);
            const int64 part = isFine ? shares[vertical].FineAt(0) : shares[vertical].NotchesAt(0);
            // The share already covers all events of this axis and kind, so further ones are left
            // out. Events other than the wheel's stay, in this first frame only.
            if (written[vertical][isFine] || part == 0)
                continue;
            written[vertical][isFine] = true;
            event.value = Clamped(part);
        }
        frame.events[kept++] = event;
    }
    // Frames gathered earlier in the read must go out ahead of this one.
    PutRun(out);
    if (kept > 1)
        out.Put(frame.events, kept);
    // The SYN_REPORT, still last; the made events are copied from it and so take its time stamp.
    const input_event& end = frame.events[kept - 1];
    for (int64 j = 1; j < frames; j++) {
        // Two axes in two resolutions, and the SYN_REPORT.
        input_event made[5];
        size_t count = 0;
        for (const bool vertical : {true, false}) {
            const int64 parts[2] = {shares[vertical].NotchesAt(j), shares[vertical].FineAt(j)};
            for (const bool isFine : {false, true}) {
                if (parts[isFine] != 0) {
                    made[count] = end;
                    made[count].type = EV_REL;
                    made[count].code = CodeOf(vertical, isFine);
                    made[count++].value = Clamped(parts[isFine]);
                }
            }
        }
        if (count == 0)
            continue;
        made[count++] = end;
        out.Put(made, count);
    }
    // Length 0 tells the caller that nothing is left to put, and own makes EndFrameInRead step
    // past the frame's place in the read.
    frame.length = 0;
    frame.own = true;
}

// In the read's buffer the next frame may follow directly, so a frame that may grow is copied out
// first. Pointers into the old buffer do not follow it.
void EvdevFrames::Own(WorkFrame& frame)
{
    if (frame.own)
        return;
    std::memcpy(fFrame, frame.events, frame.length * sizeof fFrame[0]);
    frame.events = fFrame;
    frame.own = true;
}

// Rewrites wheel events where they stand, so their number stays the same, except for the second
// wheel, whose events are merged. With neither a speed nor a rule to apply, nothing is written.
[[gnu::always_inline]] inline void EvdevFrames::MoveInPlace(WorkFrame& frame, const WheelRule& rule,
                                                            const Sums& in)
{
    input_event* events = frame.events;
    AxisDelta<int64> step{false, 0};
    const bool secondWheel = IsSecondWheel(in);
    if (secondWheel) {
        const bool up = fFilter->SecondWheelTurnedUp(static_cast<float>(in.Deltas(true).v));
        step = SecondWheelStep(rule, up, int64{1});
        frame.length = RewriteSecondWheel(frame, rule, up);
    } else {
        if (fMultiplied) {
            for (size_t i = 0; i < frame.length; i++) {
                if (IsWheelEvent(events[i])) {
                    const AxisDelta<int64> delta = Moved(events[i], rule);
                    // The speed is that of the axis the event lands on, which after a swap is not
                    // the one it came from.
                    Write(events[i], delta, SpeedOf(fShape, delta.vertical).p);
                }
            }
        } else if (!fRuleIdentity) {
            for (size_t i = 0; i < frame.length; i++) {
                if (IsWheelEvent(events[i]))
                    Write(events[i], Moved(events[i], rule));
            }
        }
    }
    // What the copy's axes have now, from the wheels that fed them.
    const bool noteFine = in.fine && fCopy == CopyResolution::Detected;
    const bool giveFine = in.classic && fCopy != CopyResolution::None;
    if (!noteFine && !giveFine)
        return;
    const AxisKinds kinds = KindsOut(in, rule.swap, secondWheel ? &step : nullptr);
    NoteFine(in, kinds);
    if (giveFine)
        GiveNotchesFineEvents(frame, kinds);
}

// The classic events become one event of the step, the high-resolution ones
// one event of the step in their units, each where the first of its kind
// stood.
size_t EvdevFrames::RewriteSecondWheel(WorkFrame& frame, const WheelRule& rule, bool turnedUp)
{
    input_event* events = frame.events;
    // The same step as one notch and as 120 units, in the order of the index kind below.
    const AxisDelta<int64> steps[2] = {SecondWheelStep(rule, turnedUp, int64{1}),
                                       SecondWheelStep(rule, turnedUp, kUnitsPerNotch)};
    bool written[2] = {false, false}; // classic, high-resolution
    size_t kept = 0;
    for (size_t i = 0; i < frame.length; i++) {
        input_event event = events[i];
        if (IsWheelEvent(event)) {
            const int kind = IsHighResolution(event.code) ? 1 : 0;
            if (written[kind])
                continue;
            written[kind] = true;
            if (fMultiplied)
                Write(event, steps[kind], SpeedOf(fShape, steps[kind].vertical).p);
            else
                Write(event, steps[kind]);
        }
        // kept never passes i, so no event is overwritten before it has been read.
        events[kept++] = event;
    }
    return kept;
}

// Gives an axis that got only notches the same movement in high resolution, where the copy has it;
// a reader that follows only high resolution would otherwise miss the turn. One notch gets an
// event of 120 units.
void EvdevFrames::GiveNotchesFineEvents(WorkFrame& frame, const AxisKinds& kinds)
{
    const uint8_t fineCopy = fCopy == CopyResolution::Both ? 3 : fFineSeen;
    // Goes on only if some axis has notches, got no high resolution from the device, and has it on
    // the copy.
    if ((kinds.classic & ~kinds.fine & fineCopy) == 0)
        return;
    int64 notches[2] = {0, 0};
    bool fine[2] = {false, false};
    const input_event* lastNotch[2] = {nullptr, nullptr};
    for (size_t i = 0; i < frame.length; i++) {
        const input_event& event = frame.events[i];
        if (!IsWheelEvent(event))
            continue;
        const bool vertical = IsVertical(event.code);
        if (IsHighResolution(event.code)) {
            fine[vertical] = true;
        } else {
            notches[vertical] += event.value;
            lastNotch[vertical] = &event;
        }
    }
    input_event added[2];
    size_t count = 0;
    for (const bool vertical : {true, false}) {
        // Notches that cancel out, such as 1 and -1, get no event.
        if (notches[vertical] == 0 || fine[vertical] || !HasFine(vertical))
            continue;
        added[count] = *lastNotch[vertical];
        added[count].code = CodeOf(vertical, true);
        // At most kMaxFrameEvents 32-bit notches: 64 bits hold them.
        added[count].value = Clamped(notches[vertical] * kUnitsPerNotch);
        count++;
    }
    if (count == 0)
        return;
    // Before the SYN_REPORT, which ends every frame that gets here; the
    // frame grows, into room of its own.
    Own(frame);
    // Saved because the first added event takes its place; it goes back behind them, so that the
    // frame still ends in SYN_REPORT.
    const input_event end = fFrame[frame.length - 1];
    for (size_t i = 0; i < count; i++)
        fFrame[frame.length - 1 + i] = added[i];
    frame.length += count;
    fFrame[frame.length - 1] = end;
}

// Takes the wheel events out, sums them by axis in the platform's directions, sends each sum
// through its chain and puts the result where the first wheel event stood: A, wheel, B, wheel,
// SYN_REPORT becomes A, the new events, B, SYN_REPORT. Returns the notches offered to the speed's
// stages for SplitNotches, and 0 where the copy is Detected, which does not split.
int64 EvdevFrames::MoveStaged(WorkFrame& frame, const WheelRule& rule, const Sums& in,
                              StageTransitions& seen)
{
    // The axes' events may outnumber the wheel events they replace.
    Own(frame);
    AxisMove axes[2]; // horizontal, vertical
    const bool secondWheel = IsSecondWheel(in);
    if (secondWheel) {
        const bool up = fFilter->SecondWheelTurnedUp(static_cast<float>(in.Deltas(true).v));
        const AxisDelta<int64> step = SecondWheelStep(rule, up, kUnitsPerNotch);
        axes[step.vertical].units = step.value;
        axes[step.vertical].fine = in.fine;
        axes[step.vertical].classic = in.classic;
    }
    // The wheel events leave the frame; what the axes make of them goes
    // where the first stood.
    size_t kept = 0, at = frame.length;
    input_event stamp{};
    Int128 classic[2] = {0, 0};
    for (size_t i = 0; i < frame.length; i++) {
        const input_event event = fFrame[i];
        if (!IsWheelEvent(event)) {
            fFrame[kept++] = event;
            continue;
        }
        // frame.length stands for not found yet. kept is always below it here, so this happens
        // once, at the first wheel event.
        if (at == frame.length) {
            at = kept;
            stamp = event;
        }
        if (secondWheel)
            continue;
        const AxisDelta<int64> delta = Moved(event, rule);
        AxisMove& axis = axes[delta.vertical];
        if (IsHighResolution(event.code)) {
            axis.units += delta.value;
            axis.fine = true;
        } else {
            classic[delta.vertical] += delta.value;
            axis.classic = true;
        }
    }
    input_event made[4];
    size_t count = 0;
    int64 sent = 0;
    for (const bool vertical : {true, false}) {
        AxisMove& move = axes[vertical];
        // Both kinds tell of the same turn, so notches count only where no high-resolution events
        // came: 2 notches alone make 240 units, and 2 notches with 240 units are still 240.
        if (!move.fine)
            move.units += classic[vertical] * kUnitsPerNotch;
        move.time = EventTime(stamp);
        move.multiplier = rule.Factor();
        // The copy's axis has high resolution from what feeds it.
        if (fCopy == CopyResolution::Detected && move.fine)
            fFineSeen |= AxisBit(vertical);
        // Both chains are offered a move for each frame, even an empty one. What comes back may be
        // emptied, if a stage holds it, or be a move completed from earlier frames.
        fChains[vertical].Offer(move, fRead, fTrace != nullptr ? &seen : nullptr);
        (vertical ? fSpeed.v : fSpeed.h) = move.speed;
        (vertical ? fGain.v : fGain.h) = move.gain;
        if (in.classic && fCopy != CopyResolution::Detected) {
            // The size in units, cut to whole notches: 250 units count as 2.
            const Int128 offered = move.offered < 0 ? -move.offered : move.offered;
            sent += static_cast<int64>(std::min<Int128>(offered, INT64_MAX)) / kUnitsPerNotch;
        }
        // Comes after fFineSeen is marked, since WriteAxis asks HasFine; the first high-resolution
        // frame of an axis is thus already written in high resolution.
        count += WriteAxis(vertical, move, made + count);
    }
    for (size_t i = 0; i < count; i++) {
        made[i].input_event_sec = stamp.input_event_sec;
        made[i].input_event_usec = stamp.input_event_usec;
    }
    // The events behind the gap move first, or the new ones would overwrite them. Up to four go in
    // for at least one taken out, so the frame can end up longer than it came.
    std::memmove(&fFrame[at + count], &fFrame[at], (kept - at) * sizeof fFrame[0]);
    std::memcpy(&fFrame[at], made, count * sizeof made[0]);
    frame.length = kept + count;
    return sent;
}

// Writes at most two events, the notches first, turned back to evdev's direction, and returns how
// many. Their time stays zero until the caller fills it in.
size_t EvdevFrames::WriteAxis(bool vertical, const AxisMove& move, input_event* out) const
{
    if (move.units == 0)
        return 0;
    size_t count = 0;
    if (move.notches != 0)
        out[count++] = {{},
                        EV_REL,
                        CodeOf(vertical, false),
                        Clamped(InOtherConvention(vertical, move.notches))};
    if (HasFine(vertical))
        out[count++] = {{},
                        EV_REL,
                        CodeOf(vertical, true),
                        Clamped(InOtherConvention(vertical, static_cast<int64>(move.units)))};
    return count;
}

void EvdevFrames::Trace(const Sums& in, const input_event* events, size_t count, uint32 state,
                        bool released, const StageTransitions& seen) const
{
    // Summed again from the events themselves, so the trace tells what was written, after
    // clamping.
    Sums out;
    for (size_t i = 0; i < count; i++) {
        if (IsWheelEvent(events[i]))
            out.Add(events[i]);
    }
    // A released step has no input of its own, so its output decides between notches and units.
    // Otherwise the input decides, and both sides are told in the same measure.
    const bool notches = released ? out.classic : in.classic;
    WheelFrame frame{in.Deltas(notches), out.Deltas(notches), notches, state};
    frame.released = released;
    // The platform's axes: what moved on each, at the gain it took.
    frame.speed = fSpeed;
    frame.gain = fGain;
    frame.transitions = seen;
    fTrace->push_back(frame);
}
