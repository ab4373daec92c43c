// A real mouse's descriptor for the wheel tests of the bed: Microsoft's,
// with a Resolution Multiplier the kernel sets to 4 steps a notch, under a
// name and ids of the test's.
#ifndef SPINDREL_TESTS_KERNEL_SPEED_MOUSE_H
#define SPINDREL_TESTS_KERNEL_SPEED_MOUSE_H

#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <linux/input.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// The Microsoft mouse's report 0x11: buttons, x, y, wheel, AC Pan.
inline std::vector<uint8_t> MouseReport(int8_t wheel, uint8_t buttons = 0)
{
    return {0x11, buttons, 0, 0, static_cast<uint8_t>(wheel), 0};
}

// A step of the wheel, at the Resolution Multiplier of 4.
inline constexpr int kStep = 30;

// The Microsoft mouse's descriptor under a name and ids of the test's.
class SpeedMouse
{
  public:
    explicit SpeedMouse(const std::string& name, uint32_t product)
        : fName(name),
          fDevice({name, BUS_USB, 0x1d50, product, 1},
                  ReadHidRecording(SPINDREL_SOURCE "/tests/kernel/devices/ms_045e_00d1.hid")
                      .descriptor),
          fNode(WaitForNode(MouseName(), Origin::Uhid))
    {
    }

    // The kernel names the node of its mouse collection so, as the name
    // does not say "Mouse" already.
    std::string MouseName() const { return fName + " Mouse"; }
    const std::string& Node() const { return fNode; }
    UhidDevice& Device() { return fDevice; }

    // Turns the wheel a step at a time, up for a positive count, at a pace
    // the kernel stamps and the daemon keeps up with.
    void Spin(int steps, uint8_t buttons = 0)
    {
        for (int i = 0; i < std::abs(steps); i++) {
            fDevice.Send(MouseReport(steps > 0 ? 1 : -1, buttons));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

  private:
    std::string fName;
    UhidDevice fDevice;
    std::string fNode;
};

#endif // SPINDREL_TESTS_KERNEL_SPEED_MOUSE_H
