// A wheeled mouse that another program made with uinput, as the tests of
// the bed meet one: a name, and a phys when one is given.
#ifndef SPINDREL_HARNESS_KERNEL_UINPUT_MOUSE_H
#define SPINDREL_HARNESS_KERNEL_UINPUT_MOUSE_H

#include <string>

struct libevdev_uinput;

class UinputMouse
{
  public:
    // Makes the device; throws std::runtime_error when uinput refuses.
    explicit UinputMouse(const std::string& name, const std::string& phys = "");
    // Destroys it, as an unplug does.
    ~UinputMouse();
    UinputMouse(const UinputMouse&) = delete;
    UinputMouse& operator=(const UinputMouse&) = delete;

  private:
    int fFd;
    libevdev_uinput* fDevice = nullptr;
};

#endif // SPINDREL_HARNESS_KERNEL_UINPUT_MOUSE_H
