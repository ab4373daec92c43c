#include "addon/NumberText.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct Magnitude
{
    bool negative = false;
    bool tooLarge = false; // beyond 64 bits
    unsigned long long value = 0;
};

// strtoull does the digit work (base prefixes, where to stop); the sign is
// taken here so that only the digits' magnitude comes from it. False when the
// text does not convert whole: strtoul then stops before its end.
bool ReadMagnitude(const char* text, Magnitude* magnitude, NumberFacts* facts)
{
    const char* p = text;
    while (IsSpace(*p))
        p++;
    if (*p == '+' || *p == '-')
        magnitude->negative = *p++ == '-';
    if (!IsDigit(*p))
        return *text == '\0'; // only the empty text converts without a digit

    char* end = nullptr;
    errno = 0;
    magnitude->value = std::strtoull(p, &end, 0);
    magnitude->tooLarge = errno == ERANGE;
    const bool whole = *end == '\0';
    facts->hexadecimal = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(p[2]);
    // Octal and decimal agree when only the last digit is not 0.
    facts->octal = p[0] == '0' && IsDigit(p[1]) && (!whole || magnitude->value >= 8);
    return whole;
}

} // namespace

bool ConvertUnsigned32(const char* text, uint32* value, NumberFacts* facts)
{
    NumberFacts found;
    Magnitude magnitude;
    const bool converted = ReadMagnitude(text, &magnitude, &found);
    if (converted) {
        found.outOfRange = magnitude.tooLarge || magnitude.value > 0xFFFFFFFFull;
        found.wrapped = !found.outOfRange && magnitude.negative && magnitude.value != 0;
        if (found.outOfRange)
            *value = 0xFFFFFFFFu;
        else if (magnitude.negative)
            *value = static_cast<uint32>(0u - static_cast<uint32>(magnitude.value));
        else
            *value = static_cast<uint32>(magnitude.value);
    }
    if (facts != nullptr)
        *facts = found;
    return converted;
}

bool ConvertSigned32(const char* text, int32* value, NumberFacts* facts)
{
    NumberFacts found;
    Magnitude magnitude;
    const bool converted = ReadMagnitude(text, &magnitude, &found);
    if (converted) {
        const unsigned long long limit = magnitude.negative ? 0x80000000ull : 0x7FFFFFFFull;
        found.outOfRange = magnitude.tooLarge || magnitude.value > limit;
        const long long bounded =
            static_cast<long long>(found.outOfRange ? limit : magnitude.value);
        *value = static_cast<int32>(magnitude.negative ? -bounded : bounded);
    }
    if (facts != nullptr)
        *facts = found;
    return converted;
}
