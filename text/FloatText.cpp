#include "text/FloatText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

std::string FormatFloat(float value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseFloat(std::string_view text, float* value)
{
    // strtof skips leading white space and stops at a NUL; a word has neither.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::string word(text);
    char* end = nullptr;
    *value = std::strtof(word.c_str(), &end);
    return *end == '\0';
}
