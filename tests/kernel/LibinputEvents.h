// Debian's libinput reading a device as a desktop would: `libinput
// debug-events` on one node, its scrolling summed as libinput reports it.
#ifndef SPINDREL_TESTS_KERNEL_LIBINPUT_EVENTS_H
#define SPINDREL_TESTS_KERNEL_LIBINPUT_EVENTS_H

#include "harness/kernel/Guest.h"

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

// What libinput made of the wheel: the v120 of every POINTER_SCROLL_WHEEL
// event, summed per axis, in libinput's direction (the opposite of
// REL_WHEEL_HI_RES for the vertical axis).
struct LibinputScroll
{
    double vertical = 0, horizontal = 0;
    int events = 0;
    int up = 0, down = 0;   // vertical events each way
    bool kernelBug = false; // libinput said the device breaks the kernel's rules
    std::string log;
};

class LibinputEvents
{
  public:
    // Starts libinput on the node, its output a line at a time, and waits
    // until it has taken the device up.
    explicit LibinputEvents(const std::string& node)
    {
        WriteGuestFile(kLog, "");
        fRun =
            std::make_unique<Started>(std::vector<std::string>{"stdbuf", "-oL", "-eL", "libinput",
                                                               "debug-events", "--device", node},
                                      kLog);
        fReady = WaitUntil([] { return ReadFile(kLog).find("DEVICE_ADDED") != std::string::npos; },
                           std::chrono::seconds(20));
    }

    bool Ready() const { return fReady; }

    // Stops libinput and reads what it said.
    LibinputScroll Stop()
    {
        fRun->Signal(SIGINT);
        fRun->Wait();
        LibinputScroll scroll;
        scroll.log = ReadFile(kLog);
        std::istringstream lines(scroll.log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("kernel bug") != std::string::npos)
                scroll.kernelBug = true;
            if (line.find("POINTER_SCROLL_WHEEL") == std::string::npos)
                continue;
            scroll.events++;
            const double vertical = V120After(line, "vert ");
            scroll.vertical += vertical;
            scroll.up += vertical < 0;
            scroll.down += vertical > 0;
            scroll.horizontal += V120After(line, "horiz ");
        }
        return scroll;
    }

  private:
    // In "vert -7.50/-60.0*", the v120 after the slash.
    static double V120After(const std::string& line, const char* axis)
    {
        const size_t at = line.find(axis);
        if (at == std::string::npos)
            return 0;
        const size_t slash = line.find('/', at);
        return slash == std::string::npos ? 0 : std::strtod(line.c_str() + slash + 1, nullptr);
    }

    static constexpr const char* kLog = "/tmp/libinput-events.log";
    std::unique_ptr<Started> fRun;
    bool fReady = false;
};

#endif // SPINDREL_TESTS_KERNEL_LIBINPUT_EVENTS_H
