#include "linuxsettings/WheelCurve.h"

#include "settings/settings_query.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

double Value(const WheelSpeed& number)
{
    return static_cast<double>(number.p) / static_cast<double>(number.q);
}

// "8:1" into *point; the fault when it does not read.
CurveFault ReadPoint(const char* text, int index, CurvePoint* point)
{
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || std::strchr(colon + 1, ':') != nullptr)
        return {CurveFault::NotAPoint, index};
    const std::string speed(text, colon);
    if (const SpeedFault fault = ReadNotchRate(speed.c_str(), &point->speed);
        fault != SpeedFault::None)
        return {CurveFault::BadSpeed, index, fault};
    if (const SpeedFault fault = ReadWheelSpeed(colon + 1, &point->gain); fault != SpeedFault::None)
        return {CurveFault::BadGain, index, fault};
    return {};
}

// "6.5", "2", "1/3": a decimal where it is exact in four places.
std::string NumberText(const WheelSpeed& number)
{
    const std::string text = WheelSpeedText(number);
    const size_t open = text.find(" (");
    return open == std::string::npos ? text : text.substr(open + 2, text.size() - open - 3);
}

bool IsAbove(const WheelSpeed& a, const WheelSpeed& b)
{
    return uint64{a.p} * b.q > uint64{b.p} * a.q;
}

} // namespace

uint32 WheelCurve::GainAt(double speed) const
{
    double gain = Value(points[0].gain);
    if (speed >= Value(points[count - 1].speed)) {
        gain = Value(points[count - 1].gain);
    } else {
        for (size_t i = 1; i < count; i++) {
            const double right = Value(points[i].speed);
            if (speed >= right)
                continue;
            const double left = Value(points[i - 1].speed);
            if (speed > left) {
                const double along = (speed - left) / (right - left);
                gain = Value(points[i - 1].gain) +
                       along * (Value(points[i].gain) - Value(points[i - 1].gain));
            } else {
                gain = Value(points[i - 1].gain);
            }
            break;
        }
    }
    // Every gain lies between two of the points, so within 1/64 and 64.
    return static_cast<uint32>(std::lround(gain * kGainUnit));
}

const WheelCurve& BuiltInCurve()
{
    // Flat up to 8 notches a second, past the 6.7 a classic wheel reads as
    // when turned slowly, so that reading line by line is never sped up.
    static const WheelCurve curve{
        4, {{{8, 1}, {1, 1}}, {{20, 1}, {2, 1}}, {{40, 1}, {4, 1}}, {{64, 1}, {6, 1}}}};
    return curve;
}

CurveFault ReadWheelCurve(const char* const* values, int count, WheelCurve* curve)
{
    *curve = WheelCurve{};
    if (count == 0)
        return {CurveFault::NoValue};
    // A switch's word alone, as every switch takes; what follows it is
    // told as extra values.
    if (const int word = settings_boolean_word(values[0]); word >= 0) {
        if (word != 0)
            *curve = BuiltInCurve();
        return {};
    }
    if (static_cast<size_t>(count) > kMaxCurvePoints)
        return {CurveFault::TooManyPoints, static_cast<int>(kMaxCurvePoints)};
    WheelCurve read;
    for (int i = 0; i < count; i++) {
        if (settings_boolean_word(values[i]) >= 0)
            return {CurveFault::WordWithPoints, i};
        CurvePoint& point = read.points[i];
        if (const CurveFault fault = ReadPoint(values[i], i, &point);
            fault.kind != CurveFault::None)
            return fault;
        if (i > 0 && !IsAbove(point.speed, read.points[i - 1].speed))
            return {CurveFault::NotAbove, i};
        read.count++;
    }
    *curve = read;
    return {};
}

std::string WheelCurveText(const WheelCurve& curve)
{
    if (!curve.IsOn())
        return "off";
    std::string text;
    for (size_t i = 0; i < curve.count; i++) {
        const CurvePoint& point = curve.points[i];
        text += (i == 0 ? "" : " ") + NumberText(point.speed) + ":" + NumberText(point.gain);
    }
    return text;
}

// A gain in 256ths, as a decimal of at most two places.
std::string GainText(uint32 gain)
{
    const uint32 hundredths = (gain * 100 + kGainUnit / 2) / kGainUnit;
    std::string text = std::to_string(hundredths / 100);
    if (hundredths % 100 != 0) {
        text += '.' + std::to_string(hundredths % 100 / 10);
        if (hundredths % 10 != 0)
            text += std::to_string(hundredths % 10);
    }
    return text;
}
