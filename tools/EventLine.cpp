/*
 * Turns one line of text into an event, an empty result or an error message. The line is split at
 * white space, the first word must name the event, the next two become deltas and the rest are
 * ORed into one mask. The first word that does not fit ends the parse, and Invalid builds a fresh
 * result, so no half-read event leaves with an error.
 */
#include "EventLine.h"

#include "FloatText.h"
#include "ModifierNames.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

static bool ParseNumber(const std::string& text, uint32* mask)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // strtoull itself would take a sign and turn "-1" into a huge number, so only digits get
    // through. A bare "0x" is treated as decimal and fails here on its x.
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos)
        return false;
    // strtoull sets errno only on failure, so an old ERANGE must be cleared first. "4294967296"
    // fits 64 bits without ERANGE, and the second bound refuses it.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    *mask = static_cast<uint32>(value);
    return true;
}

bool ParseModifierMask(const std::string& text, uint32* mask)
{
    // A bit of 0 means the text is no modifier name, so it is tried as a number.
    const uint32 bit = ModifierBit(text.c_str());
    if (bit == 0)
        return ParseNumber(text, mask);
    *mask = bit;
    return true;
}

static std::vector<std::string> SplitWords(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

static ParsedLine Invalid(std::string error)
{
    ParsedLine parsed;
    parsed.kind = LineKind::Invalid;
    parsed.error = std::move(error);
    return parsed;
}

ParsedLine ParseEventLine(const std::string& line)
{
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#')
        return ParsedLine{};
    if (words[0] != "wheel")
        return Invalid("unknown event \"" + words[0] +
                       "\"; the only event is \"wheel DX DY [MOD ...]\"");
    if (words.size() < 3)
        return Invalid("a wheel event needs two deltas: \"wheel DX DY [MOD ...]\"");

    ParsedLine parsed;
    parsed.kind = LineKind::Wheel;
    if (!ParseFloat(words[1].c_str(), &parsed.event.dx))
        return Invalid("\"" + words[1] + "\" is not a number (DX)");
    if (!ParseFloat(words[2].c_str(), &parsed.event.dy))
        return Invalid("\"" + words[2] + "\" is not a number (DY)");
    for (size_t i = 3; i < words.size(); i++) {
        uint32 mask = 0;
        if (!ParseModifierMask(words[i], &mask)) {
            return Invalid("\"" + words[i] +
                           "\" is neither a modifier name such as B_SHIFT_KEY nor a "
                           "decimal or 0x hex mask");
        }
        parsed.event.modifiers |= mask;
    }
    return parsed;
}
