#include "linuxsettings/WheelSpeed.h"

#include <cctype>
#include <cstdint>
#include <numeric>

namespace {

// A run of digits. Only the first twelve that follow the leading zeros are
// read, as more are far beyond any bound: the run is then too long.
struct DigitRun
{
    const char* end; // where the run stops
    size_t count;    // digits in it, leading zeros included
    uint64 value;
    bool tooLong;
};

DigitRun Digits(const char* at)
{
    const size_t kSignificant = 12;
    DigitRun run{at, 0, 0, false};
    size_t significant = 0;
    for (; std::isdigit(static_cast<unsigned char>(*run.end)); run.end++, run.count++) {
        if (run.value == 0 && *run.end == '0')
            continue;
        if (++significant > kSignificant)
            run.tooLong = true;
        else
            run.value = run.value * 10 + static_cast<uint64>(*run.end - '0');
    }
    return run;
}

uint64 PowerOfTen(size_t exponent)
{
    uint64 power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

// A number as the Linux keys write it, from low to high, into *number in
// lowest terms; a fraction only where fractions allows one.
SpeedFault ReadNumber(const char* text, bool fractions, const WheelSpeed& low,
                      const WheelSpeed& high, WheelSpeed* number)
{
    const DigitRun whole = Digits(text);
    if (whole.count == 0)
        return SpeedFault::NotANumber;
    uint64 p = whole.value, q = 1;
    if (*whole.end == '.') {
        const DigitRun places = Digits(whole.end + 1);
        if (places.count == 0 || *places.end != '\0')
            return SpeedFault::NotANumber;
        if (places.count > kMaxSpeedPlaces)
            return SpeedFault::TooManyPlaces;
        q = PowerOfTen(places.count);
        p = p * q + places.value;
    } else if (*whole.end == '/' && fractions) {
        const DigitRun below = Digits(whole.end + 1);
        if (below.count == 0 || *below.end != '\0')
            return SpeedFault::NotANumber;
        if (below.value == 0)
            return SpeedFault::ZeroDenominator;
        if (below.tooLong || below.value > kMaxSpeedDenominator)
            return SpeedFault::DenominatorTooLarge;
        q = below.value;
    } else if (*whole.end != '\0') {
        return SpeedFault::NotANumber;
    }
    // p/q within the bounds, compared in integers: every product stays
    // below 2^63.
    if (whole.tooLong || p * low.q < q * low.p || p * high.q > q * high.p)
        return SpeedFault::OutOfRange;
    const uint64 divisor = std::gcd(p, q);
    *number = {static_cast<uint32>(p / divisor), static_cast<uint32>(q / divisor)};
    return SpeedFault::None;
}

} // namespace

SpeedFault ReadWheelSpeed(const char* text, WheelSpeed* speed)
{
    return ReadNumber(text, true, kSlowestWheelSpeed, kFastestWheelSpeed, speed);
}

SpeedFault ReadNotchRate(const char* text, WheelSpeed* rate)
{
    return ReadNumber(text, false, {0, 1}, kFastestNotchRate, rate);
}

std::string WheelSpeedText(const WheelSpeed& speed)
{
    if (speed.IsWhole())
        return std::to_string(speed.p);
    std::string text = std::to_string(speed.p) + "/" + std::to_string(speed.q);
    const uint64 scale = PowerOfTen(kMaxSpeedPlaces);
    if (scale % speed.q != 0)
        return text;
    const uint64 scaled = uint64{speed.p} * (scale / speed.q);
    std::string places = std::to_string(scaled % scale);
    places.insert(0, kMaxSpeedPlaces - places.size(), '0');
    places.erase(places.find_last_not_of('0') + 1);
    return text + " (" + std::to_string(scaled / scale) + "." + places + ")";
}

std::string WheelSpeedForms()
{
    return "a decimal of at most " + std::to_string(kMaxSpeedPlaces) +
           " places (0.35) or a fraction (7/20), from " + WheelSpeedText(kSlowestWheelSpeed) +
           " to " + WheelSpeedText(kFastestWheelSpeed);
}
