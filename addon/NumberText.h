// Settings numbers: the conversions of strtoul and strtol with base 0 on a
// platform whose long is 32 bits, whatever the width of long here.
#ifndef SPINDREL_NUMBER_TEXT_H
#define SPINDREL_NUMBER_TEXT_H

#include <SupportDefs.h>

// How a text was read, whether or not it converted.
struct NumberFacts
{
    bool hexadecimal = false; // "0x" and a hex digit
    // A leading 0 and a digit made the text octal, and that changes it: "010"
    // is 8, and "08" does not convert ("07" is 7 either way).
    bool octal = false;
    bool outOfRange = false; // a magnitude beyond 32 bits: the nearer bound
    bool wrapped = false;    // unsigned, a minus sign and a magnitude above 0: modulo 2^32
};

// Decimal, 0x/0X hexadecimal or 0 octal, after optional white space and a
// sign. A minus sign wraps the result modulo 2^32; a magnitude beyond 32 bits
// gives 4294967295 (even with a minus sign). Returns true and stores the value
// when the conversion stops at the end of the text ("", which converts to 0,
// included); false for "3x", "0x", "08", "-" or " ", leaving *value alone.
// facts, which may be null, is filled either way.
bool ConvertUnsigned32(const char* text, uint32* value, NumberFacts* facts = nullptr);

// The same for a signed 32-bit number: a magnitude beyond the range gives
// 2147483647 or -2147483648, and nothing wraps.
bool ConvertSigned32(const char* text, int32* value, NumberFacts* facts = nullptr);

#endif // SPINDREL_NUMBER_TEXT_H
