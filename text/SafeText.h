// Bytes from a user's file, made safe to show on a terminal: a control
// character in a settings line must not clear the screen or retitle the
// window when the line is echoed in a diagnostic.
#ifndef SPINDREL_SAFE_TEXT_H
#define SPINDREL_SAFE_TEXT_H

#include <string>
#include <string_view>

// The text with every byte that does not show as itself written as \xHH:
// control characters, DEL, bytes that are not valid UTF-8, and characters
// that show as nothing or reorder a line (zero-width spaces, bidirectional
// controls, the byte-order mark), and characters a reader takes for a space
// or a straight quote: the Unicode spaces (U+00A0, U+2000 to U+200A, U+202F,
// U+205F, U+3000) and the curly quotes (U+2018, U+2019, U+201C, U+201D).
// Other printable UTF-8, letters of every alphabet, stays as it is, and so do
// tabs when keepTabs is set.
std::string Printable(std::string_view bytes, bool keepTabs = false);

// Printable(bytes) between double quotes, for a value quoted in a message.
std::string Quoted(std::string_view bytes);

// What a message adds about the look-alike characters in bytes, each named
// once: "; \xc2\xa0 is a no-break space (U+00A0)"; "" when there is none.
std::string LookAlikeNote(std::string_view bytes);

// The text as a reader sees it: each look-alike space a space, each curly
// quote gone. For suggestions.
std::string SeenThrough(std::string_view bytes);

// A line of a file as a diagnostic shows it, and what to print before a
// caret so that the caret stands under one byte of it on screen: tabs stay
// tabs, each character is padded to its display width, and an escape to the
// width of its text.
struct ShownLine
{
    std::string text;
    std::string caretIndent;
};

// caretAt counts bytes from the line's start; at or past its end, the caret
// goes after the last character. A line of more than 240 bytes is shown from
// 80 bytes before the caret to 80 after it, with "..." where it is cut.
ShownLine ShowLine(std::string_view line, size_t caretAt);

#endif // SPINDREL_SAFE_TEXT_H
