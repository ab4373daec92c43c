// A grabbed mouse's events on their way to its copy: gathered into frames,
// rewritten by the one wheel rule (evdev/EvdevFrames.h) and handed out a
// frame at a time, for one write() each.
#ifndef SPINDREL_DAEMON_FRAME_PATH_H
#define SPINDREL_DAEMON_FRAME_PATH_H

#include "evdev/EvdevFrames.h"

#include <linux/input.h>

#include <cstddef>
#include <optional>

// Events to write: valid until the next call on the path.
struct EventSpan
{
    const input_event* events;
    size_t count;
};

class FramePath
{
  public:
    FramePath(const Spindrel& filter, ModifierSource& modifiers);

    // Takes the next event of the mouse; when it ends a frame (or a frame
    // that never ends grows to kMaxFrameEvents), returns the frame as the
    // rule makes it, else an empty span.
    EventSpan Add(const input_event& event)
    {
        fFrame[fLength++] = event;
        if ((event.type == EV_SYN && event.code == SYN_REPORT) || fLength == kMaxFrameEvents)
            return EndFrame();
        return {fFrame, 0};
    }
    // Throws away the unfinished frame, which the kernel dropped.
    void DropUnfinished() { fLength = 0; }
    // The settings from the next frame on, the unfinished one included.
    void Rebind(const Spindrel& filter);

  private:
    EventSpan EndFrame();

    ModifierSource& fModifiers;
    // The rule sees whole frames only, so it holds nothing between them.
    std::optional<EvdevFrames> fRule;
    input_event fFrame[kMaxFrameEvents];
    size_t fLength = 0;
};

#endif // SPINDREL_DAEMON_FRAME_PATH_H
