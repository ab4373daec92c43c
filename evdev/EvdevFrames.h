// The filter on a Linux evdev event stream, as an interception-tools filter:
// key and LED events give the modifier state, each SYN_REPORT frame's wheel
// events become one wheel message, and every other event passes unchanged.
#ifndef SPINDREL_EVDEV_FRAMES_H
#define SPINDREL_EVDEV_FRAMES_H

#include <SupportDefs.h>

#include <linux/input.h>

#include <vector>

class BInputServerFilter;

// Maps the stream's modifier keys and lock LEDs to the platform's bits:
// Shift, Control, Alt (the Command key), Meta (the Option key) and Compose
// (the Menu key) with their left and right bits and the combined bit; the
// Caps, Num and Scroll Lock LEDs to the lock bits while they are on.
class EvdevModifiers
{
  public:
    // Takes note of a key or LED event; others are ignored.
    void Observe(const input_event& event);
    uint32 State() const;

  private:
    uint32 fHeldKeys = 0; // bits of keys held, one per side
    uint32 fLocks = 0;
};

// Rewrites frames. Events go in one at a time; whatever can be written out
// is appended to an output vector, a whole frame at a time when the frame's
// SYN_REPORT arrives.
//
// Wheel events of a frame (REL_WHEEL, REL_HWHEEL and their high-resolution
// forms, 120 per notch) make one wheel message: horizontal delta REL_HWHEEL,
// vertical delta -REL_WHEEL (the platform scrolls down for positive). The
// high-resolution events follow the classic ones, so that the two never
// disagree and nothing scrolls twice:
// - a frame whose message the filter leaves untouched passes unchanged,
//   high-resolution events and all;
// - when the filter changes the classic deltas, the frame's high-resolution
//   events are replaced by 120 times the outgoing deltas;
// - a frame with only high-resolution events (part of a notch) goes through
//   the filter as that fraction of a notch; if it comes back changed, its
//   high-resolution events are dropped: the frame that completes the notch
//   carries the whole movement, in both forms.
// Outgoing deltas are written as integers clamped to 32 bits, after the
// frame's other events and before its SYN_REPORT; a zero delta writes none.
class EvdevFrames
{
  public:
    explicit EvdevFrames(BInputServerFilter& filter) : fFilter(filter) {}

    void Process(const input_event& event, std::vector<input_event>& out);
    // The end of the stream: the events of an unfinished frame go out as
    // they came.
    void Finish(std::vector<input_event>& out);

  private:
    // A frame this long without a SYN_REPORT is no frame: it goes out as
    // it came rather than growing without bound.
    static constexpr size_t kMaxFrameEvents = 1024;

    void EndFrame(const input_event& report, std::vector<input_event>& out);
    void Flush(std::vector<input_event>& out);

    BInputServerFilter& fFilter;
    EvdevModifiers fModifiers;
    std::vector<input_event> fFrame;
};

#endif // SPINDREL_EVDEV_FRAMES_H
