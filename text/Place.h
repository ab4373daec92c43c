// A place in a file, as a diagnostic points at it.
#ifndef SPINDREL_PLACE_H
#define SPINDREL_PLACE_H

#include <cstddef>
#include <string_view>

struct Place
{
    size_t line;           // from 1
    size_t column;         // from 1, in bytes
    std::string_view text; // the whole line, without its line end
};

#endif // SPINDREL_PLACE_H
