// Ten million messages of every kind through one filter: the process holds
// the same memory at the end as after the first thousand.
#include "addon/Spindrel.h"
#include "support/FilterHost.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Read with plain calls, so that measuring allocates nothing itself.
long ResidentPages()
{
    char text[128] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    long size = 0;
    long resident = -1;
    return got > 0 && std::sscanf(text, "%ld %ld", &size, &resident) == 2 ? resident : -1;
}

struct Memory
{
    size_t heapInUse;
    long residentPages;
};

Memory MemoryNow()
{
    return {mallinfo2().uordblks, ResidentPages()};
}

TEST(Soak, TenMillionMessagesHoldNoMemory)
{
    Spindrel filter(nullptr, nullptr);
    filter.accel_key = B_SHIFT_KEY;
    filter.bypass_key = B_CONTROL_KEY;

    HostMessage onlyY(B_MOUSE_WHEEL_CHANGED);
    onlyY.AddFloat(kWheelDeltaYField, 2);
    HostMessage integerY(B_MOUSE_WHEEL_CHANGED);
    integerY.AddFloat(kWheelDeltaXField, 0);
    integerY.AddInt32(kWheelDeltaYField, 2);
    HostMessage moved(B_MOUSE_MOVED);
    HostMessage wheel = WheelMessage(0, 0);

    // Second wheel, first wheel, swapped, accelerated, bypassed, and three
    // messages the filter must pass untouched.
    const struct
    {
        float dx, dy;
        uint32 state;
    } wheels[] = {
        {0, 2, 0}, {0, -1, 0}, {0, -2, B_SCROLL_LOCK}, {1, 3, B_SHIFT_KEY}, {0, 2, B_CONTROL_KEY}};
    BMessage* others[] = {&onlyY, &integerY, &moved};

    const long kMessages = 10'000'000;
    const long kEachRound = 8;
    // Once before: the first calls of the measuring functions bind their
    // symbols, which touches pages of their libraries.
    Memory early = MemoryNow();
    float sum = 0;
    for (long round = 0; round < kMessages / kEachRound; round++) {
        for (const auto& w : wheels) {
            wheel.ReplaceFloat(kWheelDeltaXField, w.dx);
            wheel.ReplaceFloat(kWheelDeltaYField, w.dy);
            SetModifiers(w.state);
            filter.Filter(&wheel, nullptr);
            float h = 0;
            wheel.FindFloat(kWheelDeltaXField, &h);
            sum += h;
        }
        SetModifiers(0);
        for (BMessage* other : others)
            filter.Filter(other, nullptr);
        if (round == 1000 / kEachRound)
            early = MemoryNow();
    }
    const Memory late = MemoryNow();
    EXPECT_EQ(late.heapInUse, early.heapInUse);
    EXPECT_EQ(late.residentPages, early.residentPages);
    // Each round's horizontal deltas: 1, 0, 0, 2 and the bypassed 0.
    EXPECT_EQ(sum, 3.0f * (kMessages / kEachRound));
}

} // namespace
