/*
 * Turns one line of text into a wheel event, an empty result or an error with its byte position.
 * The line is first cut into words that remember where they began, so that a fault can be placed
 * later. The first word must be the event's name, the next two are read as deltas, and the rest
 * are masks merged into one. The first fault ends the reading.
 */
#include "events/EventLine.h"

#include "addon/ModifierNames.h"
#include "text/FloatText.h"
#include "text/SafeText.h"
#include "text/Suggestion.h"
#include "text/TextSlips.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

const char kWheelEvent[] = "wheel";

bool ParseNumber(const std::string& text, uint32* mask)
{
    // A bare "0x" is too short to count as hex, so it is read as decimal and refused at its "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // strtoull would skip leading blanks and take a sign, even wrapping "-1" to a huge value, so
    // only plain digits may reach it.
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos)
        return false;
    // strtoull leaves errno alone on success; an old ERANGE would refuse a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    *mask = static_cast<uint32>(value);
    return true;
}

struct Word
{
    std::string text;
    size_t at; // its first byte in the line
};

std::vector<Word> SplitWords(std::string_view line)
{
    std::vector<Word> words;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            i++;
            continue;
        }
        // Only a "#" that starts a word gets here: "1#x" stays one word.
        if (line[i] == '#')
            break; // a comment, to the line's end
        // find_first_of gives npos for a word that runs to the line's end; the minimum turns that
        // into the line's size.
        const size_t end = std::min(line.find_first_of(" \t\r", i), line.size());
        words.push_back({std::string(line.substr(i, end - i)), i});
        i = end;
    }
    return words;
}

// The mask a MOD names: a modifier name, or a decimal or 0x hex number that
// fits in 32 bits. False when it is neither.
bool ParseModifierMask(const std::string& text, uint32* mask)
{
    // c_str() would end at an embedded NUL, and a name with bytes after it could pass as the name
    // alone.
    if (text.find('\0') != std::string::npos)
        return false;
    const uint32 bit = ModifierBit(text.c_str());
    if (bit == 0)
        return ParseNumber(text, mask);
    *mask = bit;
    return true;
}

ParsedLine Invalid(std::string error, size_t at)
{
    ParsedLine parsed;
    parsed.kind = LineKind::Invalid;
    parsed.error = std::move(error);
    parsed.at = at;
    return parsed;
}

} // namespace

ParsedLine ParseEventLine(std::string_view line, bool first)
{
    const std::vector<Word> words = SplitWords(line);
    if (words.empty())
        return ParsedLine{};
    if (words[0].text != kWheelEvent) {
        const std::string& word = words[0].text;
        if (first && StartsWithByteOrderMark(word))
            return Invalid(ByteOrderMarkMessage("word", Quoted(word) + " is no event"), 0);
        return Invalid(WithSuggestion("unknown event " + Quoted(word) +
                                          "; the only event is \"wheel DX DY [MOD ...]\"" +
                                          WordNotes(word),
                                      Suggest(word, {kWheelEvent})),
                       words[0].at);
    }
    // The fault stands just past the last word: byte 7 for "wheel 1".
    if (words.size() < 3)
        return Invalid("a wheel event needs two deltas: \"wheel DX DY [MOD ...]\"",
                       words.back().at + words.back().text.size());

    ParsedLine parsed;
    parsed.kind = LineKind::Wheel;
    if (!ParseFloat(words[1].text, &parsed.event.dx))
        return Invalid(Quoted(words[1].text) + " is not a number (DX)", words[1].at);
    if (!ParseFloat(words[2].text, &parsed.event.dy))
        return Invalid(Quoted(words[2].text) + " is not a number (DY)", words[2].at);
    for (size_t i = 3; i < words.size(); i++) {
        uint32 mask = 0;
        if (!ParseModifierMask(words[i].text, &mask)) {
            return Invalid(WithSuggestion(Quoted(words[i].text) +
                                              " is neither a modifier name such as B_SHIFT_KEY "
                                              "nor a decimal or 0x hex mask" +
                                              WordNotes(words[i].text),
                                          SuggestModifierName(words[i].text)),
                           words[i].at);
        }
        // OR makes order and repeats irrelevant; without a MOD the mask stays 0.
        parsed.event.modifiers |= mask;
    }
    return parsed;
}
