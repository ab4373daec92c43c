// A wheel speed of the Linux host (and the other numbers its keys take): an exact fraction p/q in
// lowest terms, as a settings file writes it, a decimal of at most four places ("0.35") or a
// fraction ("7/20").
#ifndef SPINDREL_WHEEL_SPEED_H
#define SPINDREL_WHEEL_SPEED_H

#include <SupportDefs.h>

#include <string>

struct WheelSpeed
{
    uint32 p = 1;
    uint32 q = 1;

    bool IsOne() const { return p == 1 && q == 1; }
    bool IsWhole() const { return q == 1; }
    bool operator==(const WheelSpeed& other) const { return p == other.p && q == other.q; }
    bool operator!=(const WheelSpeed& other) const { return !(*this == other); }
};

// The bounds a speed may take, 1/64 and 64, and the largest denominator a
// fraction may be written with.
inline constexpr WheelSpeed kSlowestWheelSpeed{1, 64};
inline constexpr WheelSpeed kFastestWheelSpeed{64, 1};
inline constexpr uint32 kMaxSpeedDenominator = 10000;
inline constexpr int kMaxSpeedPlaces = 4;

// Why a text is no speed.
enum class SpeedFault
{
    None,
    NotANumber,          // neither digits[.digits] nor digits/digits
    TooManyPlaces,       // more than kMaxSpeedPlaces digits after the point
    ZeroDenominator,     // "3/0"
    DenominatorTooLarge, // above kMaxSpeedDenominator
    OutOfRange           // below 1/64 or above 64
};

// Reads text: digits with an optional point and one to four digits after
// it, or two runs of digits around a "/" whose second is 1 to 10000; no
// sign, no space, no exponent. Stores the value in lowest terms and returns
// None when it is from 1/64 to 64; otherwise returns the fault and leaves
// *speed alone.
SpeedFault ReadWheelSpeed(const char* text, WheelSpeed* speed);

// The fastest a wheel may be said to spin, in notches a second.
inline constexpr WheelSpeed kFastestNotchRate{1000, 1};

// Reads a rate of notches a second, as an acceleration curve's points give
// it: a decimal as a speed is written, from 0 to kFastestNotchRate, no
// fraction. Returns None and stores it, or the fault and leaves *rate alone.
SpeedFault ReadNotchRate(const char* text, WheelSpeed* rate);

// "2", "7/20 (0.35)", "1/3": the fraction, and its decimal when that is
// exact in four places.
std::string WheelSpeedText(const WheelSpeed& speed);

// "a decimal of at most 4 places (0.35) or a fraction (7/20), from 1/64 to
// 64": what a speed may be, for messages and the help.
std::string WheelSpeedForms();

#endif // SPINDREL_WHEEL_SPEED_H
