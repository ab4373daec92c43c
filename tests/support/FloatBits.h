// Float comparisons that tell -0 from 0 and compare NaNs by their bits.
#ifndef SPINDREL_TEST_FLOAT_BITS_H
#define SPINDREL_TEST_FLOAT_BITS_H

#include <cstdint>
#include <cstring>
#include <ostream>

inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A pair of wheel deltas, equal only when both are the same bits.
struct Deltas
{
    float h;
    float v;
    bool operator==(const Deltas& other) const
    {
        return Bits(h) == Bits(other.h) && Bits(v) == Bits(other.v);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Deltas& d)
{
    return out << '(' << d.h << ", " << d.v << ')' << std::hex << " [bits 0x" << Bits(d.h) << ", 0x"
               << Bits(d.v) << ']' << std::dec;
}

#endif // SPINDREL_TEST_FLOAT_BITS_H
