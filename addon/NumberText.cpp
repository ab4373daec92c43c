#include "NumberText.h"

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

// Where a number's digits begin and what sign stands before them; false when
// the text holds no digit where one must come, which strtoul treats as no
// conversion at all (it then stops at the start of the text).
struct Magnitude
{
    bool negative = false;
    bool tooLarge = false; // beyond 64 bits
    unsigned long long value = 0;
};

// strtoull does the digit work (base prefixes, where to stop); the sign is
// taken here so that only the digits' magnitude comes from it.
bool ReadMagnitude(const char* text, Magnitude* magnitude)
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
    return *end == '\0';
}

void Report(bool* outOfRange, bool value)
{
    if (outOfRange != nullptr)
        *outOfRange = value;
}

} // namespace

bool ConvertUnsigned32(const char* text, uint32* value, bool* outOfRange)
{
    Magnitude magnitude;
    if (!ReadMagnitude(text, &magnitude))
        return false;
    const bool beyond = magnitude.tooLarge || magnitude.value > 0xFFFFFFFFull;
    Report(outOfRange, beyond);
    if (beyond)
        *value = 0xFFFFFFFFu;
    else if (magnitude.negative)
        *value = static_cast<uint32>(0u - static_cast<uint32>(magnitude.value));
    else
        *value = static_cast<uint32>(magnitude.value);
    return true;
}

bool ConvertSigned32(const char* text, int32* value, bool* outOfRange)
{
    Magnitude magnitude;
    if (!ReadMagnitude(text, &magnitude))
        return false;
    const unsigned long long limit = magnitude.negative ? 0x80000000ull : 0x7FFFFFFFull;
    const bool beyond = magnitude.tooLarge || magnitude.value > limit;
    Report(outOfRange, beyond);
    const long long bounded = static_cast<long long>(beyond ? limit : magnitude.value);
    *value = static_cast<int32>(magnitude.negative ? -bounded : bounded);
    return true;
}
