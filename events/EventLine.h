// One line of an events file, the input of `spindrel replay`:
//
//     wheel DX DY [MOD ...]
//
// DX and DY are floats as strtof reads them; each MOD is a modifier name
// ("B_SHIFT_KEY") or a mask in decimal or 0x hex, all ORed together. Words are
// separated by spaces and tabs; a "#" where a word could start begins a
// comment, to the line's end. Blank lines and comments carry no event.
#ifndef SPINDREL_EVENT_LINE_H
#define SPINDREL_EVENT_LINE_H

#include <SupportDefs.h>

#include <string>
#include <string_view>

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
    std::string error; // for Invalid: what is wrong, for the user, shown safely
    size_t at = 0;     // for Invalid: the byte of the line, from 0, where the fault stands
};

// Reads one line, without its line feed; first is set for the file's first
// line, where a byte-order mark is told as such.
ParsedLine ParseEventLine(std::string_view line, bool first = false);

#endif // SPINDREL_EVENT_LINE_H
