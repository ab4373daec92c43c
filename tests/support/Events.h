// evdev events as tests state them: type, code and value, the time left out
// of every comparison.
#ifndef SPINDREL_TEST_EVENTS_H
#define SPINDREL_TEST_EVENTS_H

#include <linux/input.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

struct Ev
{
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool operator==(const Ev& other) const
    {
        return type == other.type && code == other.code && value == other.value;
    }
    bool operator!=(const Ev& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Ev& e)
{
    return out << '{' << e.type << ", " << e.code << ", " << e.value << '}';
}

using Stream = std::vector<Ev>;

inline const Ev kSyn{EV_SYN, SYN_REPORT, 0};

inline Ev Wheel(int32_t value)
{
    return {EV_REL, REL_WHEEL, value};
}
inline Ev HWheel(int32_t value)
{
    return {EV_REL, REL_HWHEEL, value};
}
inline Ev WheelHiRes(int32_t value)
{
    return {EV_REL, REL_WHEEL_HI_RES, value};
}
inline Ev HWheelHiRes(int32_t value)
{
    return {EV_REL, REL_HWHEEL_HI_RES, value};
}
inline Ev Key(uint16_t code, int32_t value)
{
    return {EV_KEY, code, value};
}
inline Ev Led(uint16_t code, int32_t value)
{
    return {EV_LED, code, value};
}

// The event with a time that tells events apart.
inline input_event Raw(const Ev& e, long serial)
{
    input_event event{};
    event.input_event_sec = serial;
    event.input_event_usec = 1000 * serial % 1000000;
    event.type = e.type;
    event.code = e.code;
    event.value = e.value;
    return event;
}

inline Ev Cooked(const input_event& event)
{
    return {event.type, event.code, event.value};
}

// The stream as the records a device writes.
inline std::string Bytes(const Stream& stream)
{
    std::string bytes;
    long serial = 1000;
    for (const Ev& e : stream) {
        const input_event event = Raw(e, serial++);
        bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
    }
    return bytes;
}

// Whole records read back; a partial one at the end is left out.
inline Stream FromBytes(const std::string& bytes)
{
    Stream stream;
    for (size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
        input_event event;
        std::memcpy(&event, bytes.data() + at, sizeof event);
        stream.push_back(Cooked(event));
    }
    return stream;
}

#endif // SPINDREL_TEST_EVENTS_H
