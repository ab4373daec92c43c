#include "bench/EvdevStreams.h"

#include <cstdint>

namespace {

// Frames 2 ms apart, as a mouse spinning its wheel fast sends them.
const int64_t kFrameMicroseconds = 2000;

void Add(std::vector<input_event>& stream, int frame, uint16_t type, uint16_t code, int32_t value)
{
    input_event event{};
    const int64_t time = frame * kFrameMicroseconds;
    event.input_event_sec = time / 1000000;
    event.input_event_usec = time % 1000000;
    event.type = type;
    event.code = code;
    event.value = value;
    stream.push_back(event);
}

// A high-resolution mouse scrolling: eight steps of 15 a notch, the notch's
// REL_WHEEL in the fifth frame, now up, now down.
std::vector<input_event> ScrollingStream()
{
    std::vector<input_event> stream;
    for (int frame = 0; stream.size() < kEvents; frame++) {
        const int32_t direction = frame / 400 % 2 == 0 ? 1 : -1;
        Add(stream, frame, EV_REL, REL_WHEEL_HI_RES, 15 * direction);
        if (frame % 8 == 4)
            Add(stream, frame, EV_REL, REL_WHEEL, direction);
        Add(stream, frame, EV_SYN, SYN_REPORT, 0);
    }
    stream.resize(kEvents);
    return stream;
}

// A mouse moving, with a button now and then and a wheel frame in sixteen.
std::vector<input_event> MovingStream()
{
    std::vector<input_event> stream;
    for (int frame = 0; stream.size() < kEvents; frame++) {
        if (frame % 16 == 0) {
            Add(stream, frame, EV_REL, REL_WHEEL, 1);
        } else if (frame % 64 == 1) {
            Add(stream, frame, EV_MSC, MSC_SCAN, 589825);
            Add(stream, frame, EV_KEY, BTN_LEFT, frame % 128 == 1);
        } else {
            Add(stream, frame, EV_REL, REL_X, frame % 7 - 3);
            Add(stream, frame, EV_REL, REL_Y, frame % 5 - 2);
        }
        Add(stream, frame, EV_SYN, SYN_REPORT, 0);
    }
    stream.resize(kEvents);
    return stream;
}

} // namespace

const std::vector<input_event>& Stream(int which)
{
    static const std::vector<input_event> scrolling = ScrollingStream();
    static const std::vector<input_event> moving = MovingStream();
    return which == 0 ? scrolling : moving;
}

const char* StreamName(int which)
{
    return which == 0 ? "scrolling" : "moving";
}
