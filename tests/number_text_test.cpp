// Settings numbers convert as 32-bit strtoul and strtol with base 0 do.
#include <NumberText.h>

#include <gtest/gtest.h>

namespace {

struct UnsignedCase
{
    const char* text;
    bool converts;
    uint32 value;
    bool outOfRange;
};

const UnsignedCase kUnsigned[] = {
    {"0", true, 0, false},
    {"", true, 0, false}, // converts to 0 and counts as whole
    {"42", true, 42, false},
    {"0x10", true, 16, false},
    {"0X1f", true, 31, false},
    {"010", true, 8, false},
    {"  7", true, 7, false},
    {"\t+7", true, 7, false},
    {"-1", true, 4294967295u, false},
    {"-4294967295", true, 1, false},
    {"4294967295", true, 4294967295u, false},
    {"4294967296", true, 4294967295u, true},
    {"-4294967296", true, 4294967295u, true},
    {"99999999999999999999999", true, 4294967295u, true},
    {"0xFFFFFFFFFFFFFFFFFF", true, 4294967295u, true},
    {"3x", false, 0, false},
    {"0x", false, 0, false}, // strtoul stops after the 0
    {"08", false, 0, false}, // 8 is no octal digit
    {"-", false, 0, false},
    {"+", false, 0, false},
    {" ", false, 0, false},
    {"- 5", false, 0, false},
    {"--5", false, 0, false},
    {"5 ", false, 0, false},
    {"1e3", false, 0, false},
    {"abc", false, 0, false},
};

TEST(ConvertUnsigned32, ConvertsAsA32BitStrtoul)
{
    for (const UnsignedCase& c : kUnsigned) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        uint32 value = 12345;
        bool outOfRange = !c.outOfRange;
        EXPECT_EQ(ConvertUnsigned32(c.text, &value, &outOfRange), c.converts);
        EXPECT_EQ(value, c.converts ? c.value : 12345u);
        if (c.converts) {
            EXPECT_EQ(outOfRange, c.outOfRange);
        }
    }
}

struct SignedCase
{
    const char* text;
    bool converts;
    int32 value;
};

const SignedCase kSigned[] = {
    {"-3", true, -3},
    {"0x7fffffff", true, 2147483647},
    {"2147483647", true, 2147483647},
    {"2147483648", true, 2147483647},
    {"3000000000", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"-2147483649", true, -2147483647 - 1},
    {"-3000000000", true, -2147483647 - 1},
    {"-0x10", true, -16},
    {"-010", true, -8},
    {"", true, 0},
    {"abc", false, 0},
    {"-", false, 0},
    {"2.5", false, 0},
};

TEST(ConvertSigned32, ConvertsAsA32BitStrtol)
{
    for (const SignedCase& c : kSigned) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        int32 value = 12345;
        EXPECT_EQ(ConvertSigned32(c.text, &value), c.converts);
        EXPECT_EQ(value, c.converts ? c.value : 12345);
    }
}

} // namespace
