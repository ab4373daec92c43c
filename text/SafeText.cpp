#include "text/SafeText.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

// Settings files are UTF-8 whatever the user's locale says, so characters
// are decoded and measured in a UTF-8 locale of their own. Without one, every
// byte above 0x7F is shown escaped.
locale_t Utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// Characters that a terminal shows as nothing, or that reorder what follows;
// wcwidth counts them as printable.
bool IsInvisible(wchar_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// Characters a reader takes for a space or a straight quote, which the
// settings format does not take for either.
struct LookAlike
{
    char32_t first, last;
    const char* name;
    const char* seenAs; // what a suggestion reads instead
};

const LookAlike kLookAlikes[] = {
    {0x00A0, 0x00A0, "a no-break space", " "},
    {0x2000, 0x200A, "a typographic space", " "},
    {0x202F, 0x202F, "a narrow no-break space", " "},
    {0x205F, 0x205F, "a mathematical space", " "},
    {0x3000, 0x3000, "an ideographic space", " "},
    {0x2018, 0x2018, "a curly opening quote", ""},
    {0x2019, 0x2019, "a curly closing quote", ""},
    {0x201C, 0x201C, "a curly opening double quote", ""},
    {0x201D, 0x201D, "a curly closing double quote", ""},
};

const LookAlike* LookAlikeOf(char32_t c)
{
    for (const LookAlike& lookAlike : kLookAlikes) {
        if (c >= lookAlike.first && c <= lookAlike.last)
            return &lookAlike;
    }
    return nullptr;
}

// The character a UTF-8 sequence of two or three bytes at the start of bytes
// encodes, with its length; 0 for anything else (look-alikes take two or
// three bytes).
char32_t ShortSequence(std::string_view bytes, size_t* length)
{
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto continues = [&](size_t i) { return i < bytes.size() && (byte(i) & 0xC0) == 0x80; };
    if (byte(0) >= 0xC2 && byte(0) < 0xE0 && continues(1)) {
        *length = 2;
        return static_cast<char32_t>((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
    }
    if (byte(0) >= 0xE0 && byte(0) < 0xF0 && continues(1) && continues(2)) {
        *length = 3;
        const char32_t c = static_cast<char32_t>((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 |
                                                 (byte(2) & 0x3F));
        return c >= 0x800 ? c : 0;
    }
    return 0;
}

// Walks bytes: found(look-alike, character, its bytes) for each look-alike,
// other(byte) for every other byte.
template <typename Other, typename Found>
void WalkLookAlikes(std::string_view bytes, Other other, Found found)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t length = 1;
        const char32_t c = ShortSequence(bytes.substr(i), &length);
        const LookAlike* lookAlike = c != 0 ? LookAlikeOf(c) : nullptr;
        if (lookAlike == nullptr) {
            other(bytes[i]);
            i++;
            continue;
        }
        found(*lookAlike, c, bytes.substr(i, length));
        i += length;
    }
}

// One character at the start of bytes: how many bytes it takes, and how wide
// it shows; width -1 when it is to be escaped, byte by byte.
struct Character
{
    size_t length;
    int width;
};

Character NextCharacter(std::string_view bytes)
{
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80)
        return {1, first >= 0x20 && first != 0x7F ? 1 : -1};
    const locale_t utf8 = Utf8Locale();
    if (utf8 == locale_t{})
        return {1, -1};
    const locale_t previous = uselocale(utf8);
    std::mbstate_t state{};
    wchar_t c = 0;
    const size_t length = std::mbrtowc(&c, bytes.data(), bytes.size(), &state);
    Character character{1, -1};
    if (length != static_cast<size_t>(-1) && length != static_cast<size_t>(-2) && length != 0) {
        const int width = wcwidth(c);
        const bool hidden = IsInvisible(c) || LookAlikeOf(static_cast<char32_t>(c)) != nullptr;
        character = {length, width < 0 || hidden ? -1 : width};
    }
    uselocale(previous);
    return character;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// Walks bytes character by character; show(bytes of one character, width)
// is called for those shown as they are, escape(byte) for the others.
template <typename Show, typename Escape>
void Walk(std::string_view bytes, bool keepTabs, Show show, Escape escape)
{
    for (size_t i = 0; i < bytes.size();) {
        if (keepTabs && bytes[i] == '\t') {
            show(bytes.substr(i, 1), -1);
            i++;
            continue;
        }
        const Character c = NextCharacter(bytes.substr(i));
        if (c.width < 0) {
            for (size_t k = 0; k < c.length; k++)
                escape(static_cast<unsigned char>(bytes[i + k]));
        } else {
            show(bytes.substr(i, c.length), c.width);
        }
        i += c.length;
    }
}

// Moves an offset forward past the UTF-8 continuation bytes of one character,
// to the next character's first byte. At most three: a longer run is not
// UTF-8, and each of its bytes is shown escaped on its own.
size_t CharacterStart(std::string_view bytes, size_t at)
{
    for (size_t moved = 0;
         moved < 3 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
         moved++)
        at++;
    return at;
}

// The whole line, and the caret's indent under byte caretAt.
ShownLine ShowWholeLine(std::string_view line, size_t caretAt)
{
    ShownLine shown;
    const std::string_view before = line.substr(0, caretAt);
    Walk(
        before, true,
        [&shown](std::string_view bytes, int width) {
            shown.caretIndent += width < 0 ? std::string("\t") : std::string(width, ' ');
            shown.text += bytes;
        },
        [&shown](unsigned char byte) {
            AppendEscaped(shown.text, byte);
            shown.caretIndent += "    ";
        });
    shown.text += Printable(line.substr(before.size()), true);
    return shown;
}

} // namespace

std::string Printable(std::string_view bytes, bool keepTabs)
{
    std::string out;
    Walk(
        bytes, keepTabs, [&out](std::string_view shown, int) { out += shown; },
        [&out](unsigned char byte) { AppendEscaped(out, byte); });
    return out;
}

std::string Quoted(std::string_view bytes)
{
    return '"' + Printable(bytes) + '"';
}

std::string LookAlikeNote(std::string_view bytes)
{
    std::string note;
    std::vector<const LookAlike*> named;
    WalkLookAlikes(
        bytes, [](char) {},
        [&](const LookAlike& lookAlike, char32_t c, std::string_view sequence) {
            if (std::find(named.begin(), named.end(), &lookAlike) != named.end())
                return;
            named.push_back(&lookAlike);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            note += "; " + Printable(sequence) + " is " + lookAlike.name + " (" + code + ")";
        });
    return note;
}

std::string SeenThrough(std::string_view bytes)
{
    std::string seen;
    WalkLookAlikes(
        bytes, [&seen](char byte) { seen += byte; },
        [&seen](const LookAlike& lookAlike, char32_t, std::string_view) {
            seen += lookAlike.seenAs;
        });
    return seen;
}

ShownLine ShowLine(std::string_view line, size_t caretAt)
{
    // A line far longer than a screen is shown around the caret only, so that
    // many diagnostics on one long line do not print it again and again.
    const size_t kShownAround = 80;
    caretAt = std::min(caretAt, line.size());
    if (line.size() <= 3 * kShownAround)
        return ShowWholeLine(line, caretAt);
    const size_t from = caretAt > kShownAround
                            ? std::min(CharacterStart(line, caretAt - kShownAround), caretAt)
                            : 0;
    const size_t to = CharacterStart(line, std::min(line.size(), caretAt + kShownAround));
    ShownLine shown = ShowWholeLine(line.substr(from, to - from), caretAt - from);
    if (from > 0) {
        shown.text = "..." + shown.text;
        shown.caretIndent = "   " + shown.caretIndent;
    }
    if (to < line.size())
        shown.text += "...";
    return shown;
}
