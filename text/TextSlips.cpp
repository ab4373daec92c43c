/*
 * Finds slips in the raw bytes of hand-written text and words the advice on them. The finders only
 * inspect bytes and the message functions only build strings, so reporting is left to the caller.
 */
#include "text/TextSlips.h"

#include "text/SafeText.h"

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

bool StartsWithByteOrderMark(std::string_view bytes)
{
    return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

std::string ByteOrderMarkMessage(const std::string& what, const std::string& consequence)
{
    return "the file begins with a UTF-8 byte-order mark, which becomes part of the first " + what +
           ": " + consequence + "; save the file without the mark";
}

size_t FirstLoneCarriageReturn(std::string_view bytes)
{
    for (size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1)) {
        // Testing the size first keeps bytes[at + 1] in range and counts a final carriage return
        // as lone. In "a\r\nb\rc" the one at 1 is passed over and 4 is returned.
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n')
            return at;
    }
    return std::string_view::npos;
}

std::string LoneCarriageReturnMessage()
{
    return "a carriage return ends this line without a line feed, and lines end only at line "
           "feeds: what follows is read as part of this line; save the file with Unix line "
           "endings (LF)";
}

std::string WordNotes(std::string_view word)
{
    std::string notes;
    // The search starts at 1, so "a#b" gets the note and "#b" does not.
    if (word.find('#', 1) != std::string_view::npos) {
        notes += "; a \"#\" starts a comment only where a word could start: inside a word it is "
                 "part of the word";
    }
    return notes + LookAlikeNote(word);
}
