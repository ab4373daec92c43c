// Floats as the command prints and reads them.
#ifndef SPINDREL_FLOAT_TEXT_H
#define SPINDREL_FLOAT_TEXT_H

#include <string>
#include <string_view>

// The shortest text that reads back to the same float, keeping the sign of a
// zero and of an infinity: "1", "-0", "0.5", "1e+20", "nan", "-inf".
std::string FormatFloat(float value);

// A float as strtof reads it ("-0", "nan", "inf", "0x1p-3" included), the
// whole text and nothing else; false when the text is not one.
bool ParseFloat(std::string_view text, float* value);

#endif // SPINDREL_FLOAT_TEXT_H
