// Scroll acceleration of the Linux host: a gain for each speed of the
// wheel, from points SPEED:GAIN (notches a second, and a number as a wheel
// speed is written), linear between them and flat beyond the first and the
// last. The gain is used in 1/256ths, so that with a wheel speed p/q the
// factor stays the exact fraction p*gain/(q*256).
#ifndef SPINDREL_WHEEL_CURVE_H
#define SPINDREL_WHEEL_CURVE_H

#include "linuxsettings/WheelSpeed.h"

#include <cstddef>
#include <string>

// The most points a curve may have.
inline constexpr size_t kMaxCurvePoints = 16;
// A gain's unit: gains are used as whole 256ths.
inline constexpr uint32 kGainUnit = 256;

struct CurvePoint
{
    WheelSpeed speed; // notches a second
    WheelSpeed gain;
};

struct WheelCurve
{
    size_t count = 0; // 0: off
    CurvePoint points[kMaxCurvePoints];

    bool IsOn() const { return count > 0; }
    // The gain at speed notches a second, in 256ths, rounded to the
    // nearest; from 4 (1/64) to 16384 (64). Only for a curve that is on.
    uint32 GainAt(double speed) const;
};

// The curve of wheel_acceleration on: slow turning stays one notch for one
// notch, a fast spin goes up to six times as far.
const WheelCurve& BuiltInCurve();

// Why the values of wheel_acceleration make no curve.
struct CurveFault
{
    enum Kind
    {
        None,
        NoValue,       // the key alone
        NotAPoint,     // a value that is neither a switch's word nor SPEED:GAIN
        BadSpeed,      // SPEED does not read (speed says why)
        BadGain,       // GAIN does not read (speed says why)
        NotAbove,      // SPEED not above the point before it
        TooManyPoints, // more than kMaxCurvePoints
        WordWithPoints // a switch's word among points, or after another value
    } kind = None;
    int index = 0;                       // the value at fault
    SpeedFault speed = SpeedFault::None; // for BadSpeed and BadGain
};

// Reads the values of wheel_acceleration: a switch's word alone (on, yes,
// true, 1... the built-in curve; off, no, false, 0... none), or one to
// kMaxCurvePoints points in increasing speed. Returns a fault of
// None and stores the curve (off: count 0), or the first fault and stores
// an off curve: a value at fault leaves acceleration off.
CurveFault ReadWheelCurve(const char* const* values, int count, WheelCurve* curve);

// "8:1 20:2 40:4 64:6", as a settings file writes the curve.
std::string WheelCurveText(const WheelCurve& curve);

// A gain in 256ths as a decimal of at most two places: "1.17".
std::string GainText(uint32 gain);

#endif // SPINDREL_WHEEL_CURVE_H
