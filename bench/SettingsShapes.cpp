/*
 * Builds benchmark input by repeating one small piece of settings text until the next piece would
 * pass the requested size, then padding with spaces. Both public text functions hand Fill a
 * function from a running number to a piece, so a text depends on nothing but its shape and size.
 */
#include "bench/SettingsShapes.h"

#include <string>

namespace {

std::string RealisticUnit(int n)
{
    const std::string id = std::to_string(n);
    return "# Mouse " + id +
           ": a second wheel reported as -2/+2\n"
           "speedup_factor 4\n"
           "accel_key B_OPTION_KEY   # hold Option to scroll faster\n"
           "wheel_toggle_key = B_SCROLL_LOCK\n"
           "toggle_wheels no\n"
           "device \"Mouse " +
           id +
           "\" {\n"
           "    x2_up 0; y2_up -2\n"
           "    x2_down 0; y2_down 2\n"
           "    invert_vertical off\n"
           "}\n";
}

std::string IniUnit(int n)
{
    const std::string id = std::to_string(n);
    return "; Mouse " + id +
           ": a second wheel reported as -2/+2\n"
           "[global]\n"
           "speedup_factor = 4\n"
           "accel_key = B_OPTION_KEY   ; hold Option to scroll faster\n"
           "wheel_toggle_key = B_SCROLL_LOCK\n"
           "toggle_wheels = no\n"
           "[Mouse " +
           id +
           "]\n"
           "x2_up = 0\ny2_up = -2\n"
           "x2_down = 0\ny2_down = 2\n"
           "invert_vertical = off\n";
}

// The number matters to two shapes: Realistic puts it in the device names, and ManyValues uses 0
// to write the parameter's name once, giving "values v v v".
std::string Unit(Shape shape, int n)
{
    switch (shape) {
    case Shape::Realistic:
        return RealisticUnit(n);
    case Shape::TinyParameters:
        return "a;";
    case Shape::ManyValues:
        return n == 0 ? "values" : " v";
    case Shape::DeepBlocks:
        return "a {b {c {d {e {f {g {h {x 1\n}}}}}}}}\n";
    case Shape::QuotedWords:
        // Once C++ has read the literal, the text holds escaped quotes, an escaped backslash, a
        // backslash before a real newline, and a semicolon inside the quotes.
        return "word \"a quoted \\\"word\\\" with \\\\ escapes, \\\n spaces; and more text\"\n";
    }
    return "";
}

// A unit must not be empty, or the text would stop growing and the loop would never end.
template <typename UnitOf>
std::string Fill(size_t size, UnitOf unit)
{
    std::string text;
    for (int n = 0;; n++) {
        const std::string next = unit(n);
        // Stops before a unit that would not fit, so none is cut in half: "a;" at size 5 gives
        // "a;a;" and one space.
        if (text.size() + next.size() > size)
            break;
        text += next;
    }
    text.resize(size, ' ');
    return text;
}

} // namespace

const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::Realistic:
        return "realistic";
    case Shape::TinyParameters:
        return "tiny_parameters";
    case Shape::ManyValues:
        return "many_values";
    case Shape::DeepBlocks:
        return "deep_blocks";
    case Shape::QuotedWords:
        return "quoted_words";
    }
    return "?";
}

std::string SettingsText(Shape shape, size_t size)
{
    return Fill(size, [shape](int n) { return Unit(shape, n); });
}

std::string RealisticIni(size_t size)
{
    return Fill(size, IniUnit);
}
