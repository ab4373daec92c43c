// A settings file's words as its bytes stand, for the messages that speak
// of what the tree does not keep: where the next word begins, where a word
// ends, quotes and escapes as the format has them.
#ifndef SPINDREL_FILE_WORDS_H
#define SPINDREL_FILE_WORDS_H

#include <cstddef>
#include <string_view>

// The offset of the first byte at or after at that is no space, line end
// or comment; bytes.size() when none is.
size_t NextWord(std::string_view bytes, size_t at);

// The offset just past the word that begins at start: a space or a line
// end outside quotes ends it; a backslash takes the byte after it.
size_t WordEnd(std::string_view bytes, size_t start);

#endif // SPINDREL_FILE_WORDS_H
