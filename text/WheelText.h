// Wheel messages and modifier masks as the command prints them.
#ifndef SPINDREL_WHEEL_TEXT_H
#define SPINDREL_WHEEL_TEXT_H

#include "addon/WheelRule.h"
#include "text/FloatText.h"

#include <SupportDefs.h>

#include <string>

// The names of a mask's bits in bit order, a space between each:
// "B_SHIFT_KEY B_SCROLL_LOCK"; "" for 0.
std::string ModifierNamesText(uint32 mask);

// A delta as the command prints it: a float as FormatFloat writes it, an
// integer in decimal.
inline std::string DeltaText(float delta)
{
    return FormatFloat(delta);
}
inline std::string DeltaText(int64 delta)
{
    return std::to_string(delta);
}

// A wheel message before and after the filter, with the names of the
// modifiers held, if any:
//     0 2 -> 1 0 B_SCROLL_LOCK
template <typename Number>
std::string WheelLine(const WheelPair<Number>& in, const WheelPair<Number>& out,
                      uint32 modifiers = 0)
{
    std::string line = DeltaText(in.h) + ' ' + DeltaText(in.v) + " -> " + DeltaText(out.h) + ' ' +
                       DeltaText(out.v);
    const std::string names = ModifierNamesText(modifiers);
    if (!names.empty())
        line += ' ' + names;
    return line + '\n';
}

#endif // SPINDREL_WHEEL_TEXT_H
