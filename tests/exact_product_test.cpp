// Acceleration's product of a float and a 32-bit factor, rounded once.
#include "addon/ExactProduct.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace {

const float kInf = std::numeric_limits<float>::infinity();

struct ProductCase
{
    const char* what;
    float value;
    uint32 factor;
    float expected;
};

const ProductCase kCases[] = {
    {"small integers", 3.0f, 2, 6.0f},
    // 3 x 16777217 = 50331651 rounds to 50331652; float(16777217) is 16777216.
    {"factor not a float", 3.0f, 16777217, 50331652.0f},
    {"factor not a float, negative", -3.0f, 16777217, -50331652.0f},
    // The exact product lies just above a tie; in double it becomes the tie
    // and then rounds to even, downwards.
    {"double rounding", 8392535.0f, 4294200423u, 36039229508100096.0f},
    {"double rounding, scaled", std::ldexp(8392535.0f, -23), 4294200423u,
     std::ldexp(36039229508100096.0f, -23)},
    {"rounds to nearest", 16777215.0f, 3, 50331644.0f},
    {"a tie goes to even", 3.0f, 16777218, 50331656.0f},
    {"largest factor", 1.0f, 0xFFFFFFFFu, 4294967296.0f},
    {"overflow to infinity", FLT_MAX, 2, kInf},
    {"overflow to minus infinity", -FLT_MAX, 2, -kInf},
    {"just below overflow stays finite", FLT_MAX, 1, FLT_MAX},
    {"infinity", kInf, 3, kInf},
    {"minus infinity", -kInf, 3, -kInf},
    {"zero keeps its sign", -0.0f, 7, -0.0f},
    {"positive zero", 0.0f, 7, 0.0f},
    {"factor zero", -2.5f, 0, -0.0f},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), 3,
     3 * std::numeric_limits<float>::denorm_min()},
    {"subnormal into the normal range", std::numeric_limits<float>::denorm_min(), 0xFFFFFFFFu,
     std::ldexp(1.0f, 32 - 149)},
    {"largest subnormal doubled", std::nextafter(FLT_MIN, 0.0f), 2,
     2 * std::nextafter(FLT_MIN, 0.0f)},
};

TEST(MultiplyExactly, RoundsTheExactProductOnce)
{
    for (const ProductCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bits(MultiplyExactly(c.value, c.factor)), Bits(c.expected));
    }
}

TEST(MultiplyExactly, NaNStaysNaN)
{
    EXPECT_TRUE(std::isnan(MultiplyExactly(std::numeric_limits<float>::quiet_NaN(), 2)));
    EXPECT_TRUE(std::isnan(MultiplyExactly(kInf, 0)));
}

// On x86-64, long double holds the 56-bit product exactly, so one conversion
// to float is the reference rounding.
TEST(MultiplyExactly, AgreesWithAnExactReferenceOnRandomOperands)
{
    static_assert(LDBL_MANT_DIG >= 56, "the reference needs a 56-bit significand");
    std::mt19937 random(20261222);
    for (int i = 0; i < 2000000; i++) {
        const uint32 bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        const uint32 factor = i % 2 == 0 ? random() : random() % 64;
        const float expected = static_cast<float>(static_cast<long double>(value) * factor);
        ASSERT_EQ(Bits(MultiplyExactly(value, factor)), Bits(expected)) << value << " x " << factor;
    }
}

} // namespace
