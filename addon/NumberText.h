// Settings numbers: the conversions of strtoul and strtol with base 0 on a
// platform whose long is 32 bits, whatever the width of long here.
#ifndef SPINDREL_NUMBER_TEXT_H
#define SPINDREL_NUMBER_TEXT_H

#include <SupportDefs.h>

// Decimal, 0x/0X hexadecimal or 0 octal, after optional white space and a
// sign. A minus sign wraps the result modulo 2^32; a magnitude beyond 32 bits
// gives 4294967295 (even with a minus sign) and *outOfRange true. Returns true
// and stores the value when the conversion stops at the end of the text ("",
// which converts to 0, included); false for "3x", "0x", "-" or " ", leaving
// *value alone. outOfRange may be null.
bool ConvertUnsigned32(const char* text, uint32* value, bool* outOfRange = nullptr);

// The same for a signed 32-bit number: a magnitude beyond the range gives
// 2147483647 or -2147483648.
bool ConvertSigned32(const char* text, int32* value, bool* outOfRange = nullptr);

#endif // SPINDREL_NUMBER_TEXT_H
