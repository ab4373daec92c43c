// The product of a float and an unsigned 32-bit factor, rounded once.
#ifndef SPINDREL_EXACT_PRODUCT_H
#define SPINDREL_EXACT_PRODUCT_H

#include <SupportDefs.h>

#include <cstring>

// Returns value x factor as the exact product rounded once to the nearest
// float (ties to even), the way IEEE 754 rounds a single operation: too large
// a product gives an infinity, NaN stays NaN, an infinity times 0 is NaN, and
// a zero keeps its sign. Neither value * float(factor) (factor rounded first)
// nor a product in double (rounded twice) is always that.
inline float MultiplyExactly(float value, uint32 factor)
{
    uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32 biasedExponent = (bits >> 23) & 0xFF;
    if (biasedExponent == 0xFF || value == 0.0f)
        return value * static_cast<float>(factor); // NaN, infinities, zeros: no rounding at stake

    // value = significand x 2^exponent with an integer significand below
    // 2^24, so significand x factor stays below 2^56: exact in 64 bits, and
    // one conversion to float rounds it once.
    uint64 significand = bits & 0x7FFFFF;
    int32 exponent = -149;
    if (biasedExponent != 0) {
        significand |= 0x800000;
        exponent = static_cast<int32>(biasedExponent) - 150;
    }
    const float rounded = static_cast<float>(static_cast<int64>(significand * factor));

    // Scaling by 2^exponent (-149..104, always a float) is exact: a result
    // below the normal range comes from a product below 2^23, which needed no
    // rounding, and a result above the range is the infinity IEEE gives.
    const uint32 scaleBits = exponent >= -126 ? static_cast<uint32>(exponent + 127) << 23
                                              : uint32{1} << (exponent + 149);
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const float magnitude = rounded * scale;
    return (bits >> 31) != 0 ? -magnitude : magnitude;
}

#endif // SPINDREL_EXACT_PRODUCT_H
