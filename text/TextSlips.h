// The slips people make writing a text file by hand, and what to tell them:
// the settings file and the events file share these.
#ifndef SPINDREL_TEXT_SLIPS_H
#define SPINDREL_TEXT_SLIPS_H

#include <string>
#include <string_view>

// Whether bytes begin with a UTF-8 byte-order mark, which editors on some
// systems write and which neither file takes for anything but text.
bool StartsWithByteOrderMark(std::string_view bytes);

// "the file begins with a UTF-8 byte-order mark, which becomes part of the
// first WHAT: CONSEQUENCE; save the file without the mark"
std::string ByteOrderMarkMessage(const std::string& what, const std::string& consequence);

// The offset of the first carriage return that is not followed by a line
// feed (the line ends of old Macs), or npos.
size_t FirstLoneCarriageReturn(std::string_view bytes);

// What to say at that carriage return.
std::string LoneCarriageReturnMessage();

// What a message about a misread word adds: that a "#" inside it is part of
// it, and what its look-alike characters are; "" when it has neither.
std::string WordNotes(std::string_view word);

#endif // SPINDREL_TEXT_SLIPS_H
