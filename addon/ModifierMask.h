// A settings mask is active while it shares a bit with the modifier state.
#ifndef SPINDREL_MODIFIER_MASK_H
#define SPINDREL_MODIFIER_MASK_H

#include <SupportDefs.h>

inline bool IsActive(uint32 mask, uint32 state)
{
    return (mask & state) != 0;
}

#endif // SPINDREL_MODIFIER_MASK_H
