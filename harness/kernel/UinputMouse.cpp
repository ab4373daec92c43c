/*
 * Describes a mouse with a left button, two motion axes and a wheel to libevdev, has uinput create
 * it, and holds the descriptor and the device until destruction.
 */
#include "harness/kernel/UinputMouse.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

UinputMouse::UinputMouse(const std::string& name, const std::string& phys)
    : fFd(open("/dev/uinput", O_RDWR | O_CLOEXEC))
{
    if (fFd < 0)
        throw std::runtime_error(std::string("cannot open /dev/uinput: ") + std::strerror(errno));
    libevdev* device = libevdev_new();
    libevdev_set_name(device, name.c_str());
    libevdev_enable_event_code(device, EV_KEY, BTN_LEFT, nullptr);
    for (const unsigned code : {REL_X, REL_Y, REL_WHEEL})
        libevdev_enable_event_code(device, EV_REL, code, nullptr);
    // An empty phys skips the ioctl; one given must be set before the create, as the kernel
    // refuses UI_SET_PHYS afterwards.
    int error = phys.empty() || ioctl(fFd, UI_SET_PHYS, phys.c_str()) == 0 ? 0 : errno;
    if (error == 0)
        error = -libevdev_uinput_create_from_device(device, fFd, &fDevice);
    libevdev_free(device);
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    if (error != 0) {
        close(fFd);
        throw std::runtime_error("cannot make " + name + " with uinput: " + std::strerror(error));
    }
}

UinputMouse::~UinputMouse()
{
    libevdev_uinput_destroy(fDevice);
    close(fFd);
}
