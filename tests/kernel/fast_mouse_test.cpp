// A mouse polled at 8 kHz, for 5 s, through the daemon: every frame that
// comes out of its copy is whole and in order. Read with a plain reader at
// the source first, in the same guest: what either loses is printed, since
// under emulation the bed spends more on a frame than 8 kHz leaves.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "kernel/DaemonRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

const HidIdentity kFastMouse{"Spindrel 8 kHz Mouse", BUS_USB, 0x1d50, 0x61e8, 1};
const MouseShape kShape{3, true, false};
const int kReports = 40000; // 5 s at 8 kHz
const long kPeriodNanoseconds = 125000;

// Report i says i in its motion: x is its last two digits, y the two
// before, each plus one, so that neither is 0 and both make an event.
MouseReport Numbered(int i)
{
    MouseReport report;
    report.x = static_cast<int8_t>(1 + i % 100);
    report.y = static_cast<int8_t>(1 + i / 100 % 100);
    return report;
}

struct Reading
{
    size_t frames = 0;   // frames read whole
    size_t broken = 0;   // frames without their x, their y, or with more
    size_t backward = 0; // frames that do not come after the one before
    size_t dropped = 0;  // SYN_DROPPED the reader itself met
};

// Reads the node until it is quiet for a second after the sender is done.
Reading ReadAll(const std::string& node, const std::atomic<bool>& sent)
{
    Reading reading;
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + node);
    std::vector<input_event> frame;
    bool dropping = false; // the kernel dropped events: up to the next SYN_REPORT go too
    int last = -1;
    auto quietSince = std::chrono::steady_clock::now();
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            if (sent && std::chrono::steady_clock::now() - quietSince > 1s)
                break;
            continue;
        }
        input_event events[512];
        const ssize_t got = read(fd, events, sizeof events);
        if (got <= 0)
            continue;
        quietSince = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof events[0]); i++) {
            const input_event& event = events[i];
            if (event.type == EV_SYN && event.code == SYN_DROPPED) {
                reading.dropped++;
                dropping = true;
                frame.clear();
                continue;
            }
            if (event.type != EV_SYN || event.code != SYN_REPORT) {
                frame.push_back(event);
                continue;
            }
            if (dropping) {
                dropping = false;
                frame.clear();
                continue;
            }
            const bool whole =
                frame.size() == 2 && frame[0].code == REL_X && frame[1].code == REL_Y;
            if (!whole) {
                reading.broken++;
            } else {
                const int number = (frame[0].value - 1) + 100 * (frame[1].value - 1);
                const int ahead = (number - last + 10000) % 10000;
                reading.backward += last >= 0 && (ahead == 0 || ahead > 5000);
                last = number;
                reading.frames++;
            }
            frame.clear();
        }
    }
    close(fd);
    return reading;
}

// Sends the reports at 8 kHz, each at its time, while the node is read.
Reading SendAt8kHz(UhidDevice& mouse, const std::string& node)
{
    std::atomic<bool> sent{false};
    Reading reading;
    std::thread reader([&] { reading = ReadAll(node, sent); });
    std::this_thread::sleep_for(100ms);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < kReports; i++) {
        mouse.Send(Numbered(i).Bytes(kShape));
        next.tv_nsec += kPeriodNanoseconds;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            next.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    sent = true;
    reader.join();
    return reading;
}

void Print(const char* route, const Reading& reading)
{
    std::printf("%s: %zu of %d frames, %.2f%% lost; the reader's own drops: %zu\n", route,
                reading.frames, kReports, 100.0 * (kReports - reading.frames) / kReports,
                reading.dropped);
}

TEST(FastMouse, AtEightKilohertzEveryFrameOfTheCopyIsWholeAndInOrder)
{
    UhidDevice mouse(kFastMouse, MouseDescriptor(kShape));
    const std::string node = WaitForNode(kFastMouse.name, Origin::Uhid);
    ASSERT_NE(node, "");
    const Reading plain = SendAt8kHz(mouse, node);
    Print("a plain reader of the mouse", plain);
    EXPECT_EQ(plain.broken, 0u);

    DaemonRun daemon("invert_vertical yes\n");
    const std::string copy = WaitForNode(kFastMouse.name, Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    ASSERT_TRUE(WaitUntil([&] { return !Grabbable(node); })) << daemon.Log();
    const Reading through = SendAt8kHz(mouse, copy);
    Print("through spindrel daemon", through);
    EXPECT_GT(through.frames, 0u);
    EXPECT_EQ(through.broken, 0u) << "frames whole";
    EXPECT_EQ(through.backward, 0u) << "frames in order";
}

} // namespace
