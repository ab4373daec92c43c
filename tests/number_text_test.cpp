// Settings numbers convert as 32-bit strtoul and strtol with base 0 do, and
// say how they were read.
#include "addon/NumberText.h"

#include <gtest/gtest.h>

namespace {

// NumberFacts as bits, so that a table states them in one column.
constexpr unsigned kRange = 1;
constexpr unsigned kWrap = 2;
constexpr unsigned kOctal = 4;
constexpr unsigned kHex = 8;

unsigned Bits(const NumberFacts& facts)
{
    return (facts.outOfRange ? kRange : 0u) | (facts.wrapped ? kWrap : 0u) |
           (facts.octal ? kOctal : 0u) | (facts.hexadecimal ? kHex : 0u);
}

struct UnsignedCase
{
    const char* text;
    bool converts;
    uint32 value;
    unsigned facts;
};

const UnsignedCase kUnsigned[] = {
    {"0", true, 0, 0},
    {"", true, 0, 0}, // converts to 0 and counts as whole
    {"42", true, 42, 0},
    {"0x10", true, 16, kHex},
    {"0X1f", true, 31, kHex},
    {"010", true, 8, kOctal},
    {"07", true, 7, 0}, // octal, but the same number in decimal
    {"00", true, 0, 0},
    {"  7", true, 7, 0},
    {"\t+7", true, 7, 0},
    {"-1", true, 4294967295u, kWrap},
    {"-0", true, 0, 0},
    {"-4294967295", true, 1, kWrap},
    {"4294967295", true, 4294967295u, 0},
    {"4294967296", true, 4294967295u, kRange},
    {"-4294967296", true, 4294967295u, kRange},
    {"99999999999999999999999", true, 4294967295u, kRange},
    {"0xFFFFFFFFFFFFFFFFFF", true, 4294967295u, kRange | kHex},
    {"3x", false, 0, 0},
    {"0x", false, 0, 0},      // strtoul stops after the 0
    {"08", false, 0, kOctal}, // 8 is no octal digit
    {"-", false, 0, 0},
    {"+", false, 0, 0},
    {" ", false, 0, 0},
    {"- 5", false, 0, 0},
    {"--5", false, 0, 0},
    {"5 ", false, 0, 0},
    {"1e3", false, 0, 0},
    {"abc", false, 0, 0},
};

TEST(ConvertUnsigned32, ConvertsAsA32BitStrtoul)
{
    for (const UnsignedCase& c : kUnsigned) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        uint32 value = 12345;
        NumberFacts facts;
        EXPECT_EQ(ConvertUnsigned32(c.text, &value, &facts), c.converts);
        EXPECT_EQ(value, c.converts ? c.value : 12345u);
        EXPECT_EQ(Bits(facts), c.facts);
    }
}

struct SignedCase
{
    const char* text;
    bool converts;
    int32 value;
    unsigned facts;
};

const SignedCase kSigned[] = {
    {"-3", true, -3, 0},
    {"0x7fffffff", true, 2147483647, kHex},
    {"2147483647", true, 2147483647, 0},
    {"2147483648", true, 2147483647, kRange},
    {"3000000000", true, 2147483647, kRange},
    {"-2147483648", true, -2147483647 - 1, 0},
    {"-2147483649", true, -2147483647 - 1, kRange},
    {"-3000000000", true, -2147483647 - 1, kRange},
    {"-0x10", true, -16, kHex},
    {"-010", true, -8, kOctal}, // a minus sign never wraps a signed number
    {"", true, 0, 0},
    {"abc", false, 0, 0},
    {"-", false, 0, 0},
    {"2.5", false, 0, 0},
    {"-09", false, 0, kOctal},
};

TEST(ConvertSigned32, ConvertsAsA32BitStrtol)
{
    for (const SignedCase& c : kSigned) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        int32 value = 12345;
        NumberFacts facts;
        EXPECT_EQ(ConvertSigned32(c.text, &value, &facts), c.converts);
        EXPECT_EQ(value, c.converts ? c.value : 12345);
        EXPECT_EQ(Bits(facts), c.facts);
    }
}

} // namespace
