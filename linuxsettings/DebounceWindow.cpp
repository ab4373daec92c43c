/*
 * Reads a debounce window from text, storing 0 first so that every fault leaves it off.
 */
#include "linuxsettings/DebounceWindow.h"

#include <cctype>
#include <cstring>

WindowFault ReadDebounceWindow(const char* text, uint32* ms)
{
    *ms = 0;
    if (std::strcmp(text, "off") == 0)
        return WindowFault::None;
    // "4294967297" stops growing at 429, so it is out of range instead of wrapping to 1.
    uint32 value = 0;
    const char* at = text;
    for (; std::isdigit(static_cast<unsigned char>(*at)); at++) {
        // Past the longest window already: the rest only makes it longer.
        if (value <= kLongestDebounce)
            value = value * 10 + static_cast<uint32>(*at - '0');
    }
    // Catches "" and "-5", and "60 ms" for its tail.
    if (at == text || *at != '\0')
        return WindowFault::NotANumber;
    if (value < kShortestDebounce || value > kLongestDebounce)
        return WindowFault::OutOfRange;
    *ms = value;
    return WindowFault::None;
}
