// Settings texts of a chosen shape and exact size, for the load benchmarks.
#ifndef SPINDREL_SETTINGS_SHAPES_H
#define SPINDREL_SETTINGS_SHAPES_H

#include <cstddef>
#include <string>

enum class Shape
{
    Realistic,      // commented keys and device blocks, as a user writes them
    TinyParameters, // "a;" over and over
    ManyValues,     // one parameter with thousands of values
    DeepBlocks,     // blocks nested to the limit, over and over
    QuotedWords,    // long quoted words full of escapes
};

const char* ShapeName(Shape shape);

// A text of exactly size bytes that loads, built of the shape's unit repeated
// and padded with spaces at the end.
std::string SettingsText(Shape shape, size_t size);

// The realistic text's keys and values as an INI file for inih: blocks become
// sections. About the same bytes, keys and values; no tree is built from it.
std::string RealisticIni(size_t size);

#endif // SPINDREL_SETTINGS_SHAPES_H
