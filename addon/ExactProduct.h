// The product of a float and an unsigned 32-bit factor, rounded once.
#ifndef SPINDREL_EXACT_PRODUCT_H
#define SPINDREL_EXACT_PRODUCT_H

#include <SupportDefs.h>

#include <cstring>

namespace exact_product {

// The number of significant bits of x (0 for 0).
inline int32 BitWidth(uint64 x)
{
    int32 width = 0;
    for (int32 step = 32; step > 0; step /= 2) {
        if ((x >> step) != 0) {
            x >>= step;
            width += step;
        }
    }
    return width + static_cast<int32>(x);
}

// 2^exponent for -149 <= exponent <= 127, built from its bits.
inline float PowerOfTwo(int32 exponent)
{
    const uint32 bits = exponent >= -126 ? static_cast<uint32>(exponent + 127) << 23
                                         : uint32{1} << (exponent + 149);
    float power;
    std::memcpy(&power, &bits, sizeof power);
    return power;
}

} // namespace exact_product

// Returns value x factor as the exact product rounded once to the nearest
// float (ties to even), the way IEEE 754 rounds a single operation: too large
// a product gives an infinity, NaN stays NaN, an infinity times 0 is NaN, and
// a zero keeps its sign. Neither value * float(factor) (factor rounded first)
// nor a product in double (rounded twice) is always that.
inline float MultiplyExactly(float value, uint32 factor)
{
    using namespace exact_product;

    uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32 biasedExponent = (bits >> 23) & 0xFF;
    if (biasedExponent == 0xFF || value == 0.0f)
        return value * static_cast<float>(factor); // NaN, infinities, zeros: no rounding at stake

    // value = significand x 2^exponent with an integer significand below
    // 2^24, so the product stays below 2^56: exact in 64 bits.
    uint64 significand = bits & 0x7FFFFF;
    int32 exponent = -149;
    if (biasedExponent != 0) {
        significand |= 0x800000;
        exponent = static_cast<int32>(biasedExponent) - 150;
    }
    uint64 product = significand * factor;

    // Round to 24 bits here, in integers, rather than trusting a conversion
    // from 64 bits to float to round only once. Most wheel deltas times their
    // factor need no rounding at all.
    const int32 dropped = product >> 24 != 0 ? BitWidth(product) - 24 : 0;
    if (dropped > 0) {
        const uint64 rest = product & ((uint64{1} << dropped) - 1);
        const uint64 half = uint64{1} << (dropped - 1);
        product >>= dropped;
        if (rest > half || (rest == half && (product & 1) != 0))
            product++; // may reach 2^24, still exact in a float
        exponent += dropped;
    }
    const float rounded = static_cast<float>(product); // at most 2^24: exact

    // Scaling by a power of two is exact: a result below the normal range
    // comes from a product below 2^23, which needed no rounding, and a result
    // above the range is the infinity IEEE gives. Exponents above 104 take two
    // steps, as 2^127 is the largest power of two a float holds.
    const float magnitude = exponent > 104 ? rounded * PowerOfTwo(104) * PowerOfTwo(exponent - 104)
                                           : rounded * PowerOfTwo(exponent);
    return (bits >> 31) != 0 ? -magnitude : magnitude;
}

#endif // SPINDREL_EXACT_PRODUCT_H
