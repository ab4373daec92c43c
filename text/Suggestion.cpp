/*
 * Finds the known name that a mistyped word is nearest to. Suggest scores every candidate by
 * spelling and keeps the lowest score. SuggestModifierName first splits the word into a side and a
 * key word, looks these up in the Linux key table and turns the resulting bit back into a name;
 * only when that yields nothing does it fall back on spelling. An empty string stands for "no
 * suggestion" throughout, and WithSuggestion then leaves the message as it is.
 */
#include "text/Suggestion.h"

#include "addon/ModifierNames.h"
#include "keymap/LinuxModifiers.h"
#include "text/SafeText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Counts the insertions, deletions and replacements that turn a into b, keeping one row of the
// table: row[j] is the distance from the letters of a read so far to the first j of b. diagonal
// saves the previous row's value at j - 1, which has been overwritten by then. Two swapped letters
// cost 2.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Lower is closer; a score of cutOff or more is no suggestion.
size_t Closeness(const std::string& word, const std::string& candidate, size_t cutOff)
{
    const std::string w = Lower(word);
    const std::string c = Lower(candidate);
    if (w == c)
        return 0;
    const bool prefix = w.size() >= 4 && (c.rfind(w, 0) == 0 || w.rfind(c, 0) == 0);
    if (prefix)
        return 1;
    const bool inside = w.size() >= 4 && c.find(w) != std::string::npos;
    if (inside)
        return 2;
    // The distance is at least the difference in length.
    const size_t lengths = w.size() > c.size() ? w.size() - c.size() : c.size() - w.size();
    // Skips the costly table when it cannot win: with a cutOff of 5, a length difference of 3
    // already scores 5.
    if (2 + lengths >= cutOff)
        return cutOff;
    return 2 + EditDistance(w, c);
}

// Strips only when something is left over, so a word that is just "left" stays whole.
bool StripPrefix(std::string& text, const std::string& prefix)
{
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

bool StripSuffix(std::string& text, const std::string& suffix)
{
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    text.erase(text.size() - suffix.size());
    return true;
}

// "B_LEFT_ALT_KEY", "KEY_LEFTALT", "Left Alt", "alt_r": a side (or none) and
// the rest run together, in lower case.
void SplitSide(const std::string& word, std::string* side, std::string* rest)
{
    std::string text = Lower(word);
    for (const char* prefix : {"b_", "key_"})
        StripPrefix(text, prefix);
    StripSuffix(text, "_key");
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '-' || c == ' '; }, '_');
    // Runs before the underscores go, because a one-letter side needs its own: "alt_r" is the
    // right alt, but the final l of "ctrl" is no side. Without a side, *side is left untouched, so
    // the caller passes it in empty.
    for (const char* candidate : {"left", "right"}) {
        if (StripPrefix(text, candidate) || StripSuffix(text, candidate) ||
            StripSuffix(text, std::string("_") + candidate[0])) {
            *side = candidate[0] == 'l' ? "LEFT_" : "RIGHT_";
            break;
        }
    }
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    // Catches "alt key", whose space kept it from matching "_key" above.
    StripSuffix(text, "key");
    *rest = text;
}

// Compares whole words of a space-separated list, so "al" does not match "alt".
bool HasWord(const char* words, const std::string& word)
{
    for (const char* at = words; *at != '\0';) {
        const size_t length = std::strcspn(at, " ");
        if (word.compare(0, std::string::npos, at, length) == 0)
            return true;
        at += length + (at[length] == ' ' ? 1 : 0);
    }
    return false;
}

// The bit of bits whose name has the side ("LEFT_"), or 0.
uint32 SidedBit(uint32 bits, const std::string& side)
{
    const std::string prefix = "B_" + side;
    for (const ModifierName& modifier : kModifierNames) {
        if ((bits & modifier.bit) != 0 &&
            std::strncmp(modifier.name, prefix.c_str(), prefix.size()) == 0)
            return modifier.bit;
    }
    return 0;
}

std::string NameOf(uint32 bit)
{
    for (const ModifierName& modifier : kModifierNames) {
        if (modifier.bit == bit)
            return modifier.name;
    }
    return std::string();
}

// The bit a Linux key's word stands for: with a side, that side's bit ("left
// alt": B_LEFT_COMMAND_KEY); without, the bit the keys of that word share
// ("alt": B_COMMAND_KEY), or the one key's own when only one has it
// ("altgr": B_RIGHT_COMMAND_KEY).
uint32 MeantBit(const std::string& side, const std::string& rest)
{
    // Starts with all bits set so that the first key's bits survive the AND; keys tells this start
    // value apart from a real result.
    uint32 shared = ~uint32{0};
    uint32 only = 0;
    int keys = 0;
    for (const LinuxModifier& modifier : kLinuxModifiers) {
        if (!HasWord(modifier.words, rest))
            continue;
        if (!side.empty()) {
            if (const uint32 bit = SidedBit(modifier.bits, side); bit != 0)
                return bit;
            continue;
        }
        keys++;
        shared &= modifier.bits;
        const uint32 sided = SidedBit(modifier.bits, "LEFT_") | SidedBit(modifier.bits, "RIGHT_");
        only = sided != 0 ? sided : modifier.bits;
    }
    return keys == 0 ? 0 : keys == 1 ? only : shared;
}

std::string ByMeaning(const std::string& word)
{
    std::string side;
    std::string rest;
    SplitSide(word, &side, &rest);
    const std::string name = NameOf(MeantBit(side, rest));
    return name != word ? name : std::string();
}

} // namespace

std::string Suggest(const std::string& word, const std::vector<std::string>& candidates)
{
    // No name is this long, and the edit distance grows with the product of
    // the lengths.
    const size_t kLongestWord = 64;
    // Scores use the text as seen, but the equality test below uses the raw word, so a correct
    // name in curly quotes scores 0 and is suggested.
    const std::string seen = SeenThrough(word);
    if (seen.size() > kLongestWord)
        return std::string();
    const size_t slips = seen.size() < 6 ? 1 : 2;
    std::string best;
    // A spelling slip scores 2 plus the distance and must stay below this: under six bytes one
    // slip passes (3 < 4), otherwise two do (4 < 5). On a tie the earlier candidate stays.
    size_t bestScore = 3 + slips;
    for (const std::string& candidate : candidates) {
        if (candidate == word)
            continue; // the word is right as it stands
        const size_t score = Closeness(seen, candidate, bestScore);
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

std::string SuggestModifierName(const std::string& word)
{
    const std::string meant = ByMeaning(SeenThrough(word));
    if (!meant.empty())
        return meant;
    std::vector<std::string> names;
    for (const ModifierName& modifier : kModifierNames)
        names.push_back(modifier.name);
    // Passes the raw word, since Suggest applies SeenThrough itself.
    return Suggest(word, names);
}

std::string WithSuggestion(std::string message, const std::string& suggestion)
{
    if (!suggestion.empty())
        message += "; did you mean " + suggestion + "?";
    return message;
}
