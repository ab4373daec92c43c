/*
 * Copies the text byte by byte into a new string, so UTF-8 sequences come through unchanged.
 */
#include "setup/BackslashEscaped.h"

#include <cstdio>

std::string BackslashEscaped(std::string_view text, std::string_view specials)
{
    std::string escaped;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the < 0x20 test.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (specials.find(c) != std::string_view::npos) {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            escaped += escape;
        } else {
            escaped += c;
        }
    }
    return escaped;
}
