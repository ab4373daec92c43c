// The one wheel rule, in both number kinds: the add-on's floats and the Linux
// host's 64-bit integers move a delta alike, each with its own arithmetic.
#include "addon/WheelRule.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

namespace {

WheelRule Rule(bool swap, uint32 factor, bool invertHorizontal, bool invertVertical)
{
    return {false, swap, factor != 0, factor, invertHorizontal, invertVertical};
}

TEST(WheelRule, MovesADeltaAlikeInBothNumberKinds)
{
    const struct
    {
        const char* what;
        WheelRule rule;
        bool vertical;
        int32 delta;
        bool outVertical;
        int32 out;
    } cases[] = {
        {"no change", Rule(false, 0, false, false), true, 3, true, 3},
        {"swapped", Rule(true, 0, false, false), false, 3, true, 3},
        {"accelerated", Rule(false, 4, false, false), true, -2, true, -8},
        // Inversion follows the axis the delta goes out on.
        {"swapped, then inverted", Rule(true, 0, false, true), false, 5, true, -5},
        {"swapped, the other axis inverted", Rule(true, 0, true, false), false, 5, true, 5},
        {"all of it", Rule(true, 3, true, true), true, -2, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AxisDelta<float> f = ApplyRule(c.rule, c.vertical, static_cast<float>(c.delta));
        EXPECT_EQ(f.vertical, c.outVertical);
        EXPECT_EQ(f.value, static_cast<float>(c.out));
        const AxisDelta<int64> i = ApplyRule(c.rule, c.vertical, int64{c.delta});
        EXPECT_EQ(i.vertical, c.outVertical);
        EXPECT_EQ(i.value, c.out);
    }
}

TEST(WheelRule, EachKindKeepsItsOwnArithmetic)
{
    // An idle axis stays +0 when inverted, and -0 stays -0.
    const WheelRule inverted = Rule(false, 0, true, true);
    EXPECT_EQ(Bits(ApplyRule(inverted, WheelPair<float>{0.0f, -0.0f}).h), Bits(0.0f));
    EXPECT_EQ(Bits(ApplyRule(inverted, WheelPair<float>{0.0f, -0.0f}).v), Bits(-0.0f));
    // The integer product is exact in 64 bits for any 32-bit delta and factor.
    const WheelRule fastest = Rule(false, 0xFFFFFFFFu, false, false);
    EXPECT_EQ(ApplyRule(fastest, false, int64{INT32_MIN}).value, int64{INT32_MIN} * 0xFFFFFFFFll);
    // The float product is rounded once: 3 x 16777217 is 50331652, not 3 x 16777216.
    EXPECT_EQ(ApplyRule(Rule(false, 16777217, false, false), false, 3.0f).value, 50331652.0f);
}

TEST(WheelRule, PlacesBothDeltasOfAMessage)
{
    const WheelPair<float> out = ApplyRule(Rule(true, 2, false, true), WheelPair<float>{1, -3});
    EXPECT_EQ(out.h, -6.0f);
    EXPECT_EQ(out.v, -2.0f);
}

TEST(WheelRule, TheSecondWheelIsOneHorizontalStepOfItsUnit)
{
    const AxisDelta<int64> up = SecondWheelStep(Rule(false, 0, false, false), true, int64{120});
    EXPECT_FALSE(up.vertical);
    EXPECT_EQ(up.value, -120);
    const AxisDelta<int64> swapped = SecondWheelStep(Rule(true, 2, false, true), false, int64{1});
    EXPECT_TRUE(swapped.vertical);
    EXPECT_EQ(swapped.value, -2);
    EXPECT_EQ(Alone(SecondWheelStep(Rule(false, 0, false, false), false, 1.0f)).h, 1.0f);
    EXPECT_EQ(Bits(Alone(SecondWheelStep(Rule(false, 0, false, false), false, 1.0f)).v),
              Bits(0.0f));
}

TEST(WheelRule, IsTheIdentityOnlyWhenNothingMoves)
{
    EXPECT_TRUE(Rule(false, 0, false, false).IsIdentity());
    EXPECT_TRUE(Rule(false, 1, false, false).IsIdentity());
    EXPECT_FALSE(Rule(false, 2, false, false).IsIdentity());
    EXPECT_FALSE(Rule(true, 0, false, false).IsIdentity());
    EXPECT_FALSE(Rule(false, 0, false, true).IsIdentity());
}

} // namespace
