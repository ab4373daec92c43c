// One line of an events file:
//
//     wheel DX DY [MOD ...]
//
// DX and DY are floats as strtof reads them; each MOD is a modifier name
// ("B_SHIFT_KEY") or a mask in decimal or 0x hex, all ORed together. Blank
// lines and lines whose first non-blank character is "#" carry no event.
#ifndef SPINDREL_EVENT_LINE_H
#define SPINDREL_EVENT_LINE_H

#include <SupportDefs.h>

#include <string>

struct WheelEvent
{
    float dx = 0.0f;
    float dy = 0.0f;
    uint32 modifiers = 0;
};

enum class LineKind
{
    Empty,
    Wheel,
    Invalid
};

struct ParsedLine
{
    LineKind kind = LineKind::Empty;
    WheelEvent event;  // for Wheel
    std::string error; // for Invalid: what is wrong, for the user
};

ParsedLine ParseEventLine(const std::string& line);

// The mask a MOD names: a modifier name, or a decimal or 0x hex number that
// fits in 32 bits. False when it is neither.
bool ParseModifierMask(const std::string& text, uint32* mask);

#endif // SPINDREL_EVENT_LINE_H
