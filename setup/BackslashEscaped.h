// Text for the readers that take a backslash and a character as that
// character, and \xNN as the byte NN: ECMAScript's regular expressions and
// YAML's double-quoted scalars.
#ifndef SPINDREL_BACKSLASH_ESCAPED_H
#define SPINDREL_BACKSLASH_ESCAPED_H

#include <string>
#include <string_view>

// The text with each of specials after a backslash, control characters and
// DEL as \xNN, and every other byte as it is.
std::string BackslashEscaped(std::string_view text, std::string_view specials);

#endif // SPINDREL_BACKSLASH_ESCAPED_H
