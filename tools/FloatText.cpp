#include "FloatText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

std::string FormatFloat(float value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseFloat(const char* text, float* value)
{
    // strtof skips leading white space; a token here has none to skip.
    if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    *value = std::strtof(text, &end);
    return *end == '\0';
}
