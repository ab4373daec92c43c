// What a copy of the daemon wrote while a mouse's wheel turned: its wheel
// events summed, each frame held to the kernel's rules on the way.
#ifndef SPINDREL_TESTS_KERNEL_COPY_TOTALS_H
#define SPINDREL_TESTS_KERNEL_COPY_TOTALS_H

#include "harness/kernel/InputNodes.h"
#include "kernel/SpeedMouse.h"

#include <linux/input.h>

#include <chrono>
#include <future>
#include <string>

// What a copy wrote, frame by frame held to the rules: no wheel event of
// 0, no notch without its high-resolution event where the copy has them.
struct CopyTotals
{
    int64_t fine = 0, notches = 0; // REL_WHEEL_HI_RES and REL_WHEEL, summed
    int frames = 0;
    std::string faults;
};

inline CopyTotals ReadUntilQuiet(NodeReader& copy, bool copyHasFine)
{
    CopyTotals totals;
    for (Frame frame; !(frame = copy.Next(std::chrono::milliseconds(800))).empty();) {
        totals.frames++;
        bool fine = false, notch = false;
        for (const Event& event : frame) {
            if (event.type != EV_REL || (event.code != REL_WHEEL && event.code != REL_WHEEL_HI_RES))
                continue;
            if (event.value == 0)
                totals.faults += "a wheel event of 0: " + Describe(frame) + "\n";
            if (event.code == REL_WHEEL_HI_RES) {
                totals.fine += event.value;
                fine = true;
            } else {
                totals.notches += event.value;
                notch = true;
            }
        }
        if (notch && !fine && copyHasFine)
            totals.faults += "a notch alone: " + Describe(frame) + "\n";
        if (fine && !copyHasFine)
            totals.faults += "high resolution on a copy without it: " + Describe(frame) + "\n";
    }
    return totals;
}

// Spins the mouse while a reader takes the copy's frames as they come: a
// long spin would overflow what the kernel keeps for a reader that waits.
inline CopyTotals SpinAndRead(SpeedMouse& mouse, NodeReader& copy, int steps, bool copyHasFine)
{
    auto read = std::async(std::launch::async,
                           [&copy, copyHasFine] { return ReadUntilQuiet(copy, copyHasFine); });
    mouse.Spin(steps);
    return read.get();
}

#endif // SPINDREL_TESTS_KERNEL_COPY_TOTALS_H
