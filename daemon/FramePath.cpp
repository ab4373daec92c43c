#include "daemon/FramePath.h"

FramePath::FramePath(const Spindrel& filter, ModifierSource& modifiers) : fModifiers(modifiers)
{
    Rebind(filter);
}

void FramePath::Rebind(const Spindrel& filter)
{
    fRule.emplace(filter, nullptr, &fModifiers);
}

EventSpan FramePath::EndFrame()
{
    // A whole frame, or one as long as a frame may be: the rule lets all of
    // it go, and keeps nothing pending.
    const EventBlock block = fRule->Process(fFrame, fLength);
    fLength = 0;
    return {fFrame, block.ready};
}
