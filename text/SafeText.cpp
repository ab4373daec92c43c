#include "text/SafeText.h"

#include <locale.h>

#include <algorithm>
#include <cwchar>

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
        character = {length, width < 0 || IsInvisible(c) ? -1 : width};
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
