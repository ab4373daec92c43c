/*
 * Finds words in a settings file's raw bytes by offset alone; a caller walks the file by handing
 * each function's result to the other.
 */
#include "diagnostics/FileWords.h"

#include <algorithm>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

size_t NextWord(std::string_view bytes, size_t at)
{
    while (at < bytes.size()) {
        if (bytes[at] == '#') {
            const size_t end = bytes.find('\n', at);
            at = end == std::string_view::npos ? bytes.size() : end;
        } else if (IsSpace(bytes[at])) {
            at++;
        } else {
            break;
        }
    }
    return at;
}

size_t WordEnd(std::string_view bytes, size_t start)
{
    bool quoted = false;
    size_t at = start;
    for (; at < bytes.size(); at++) {
        const char c = bytes[at];
        // A backslash as the last byte moves at past the end, which is why the result is capped at
        // size().
        if (c == '\\')
            at++;
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && IsSpace(c))
            break;
    }
    return std::min(at, bytes.size());
}
