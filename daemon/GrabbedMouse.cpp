#include "daemon/GrabbedMouse.h"

#include "evdev/EventPump.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

namespace {

[[noreturn]] void Fail(int error, const std::string& what)
{
    if (error == ENOMEM)
        throw std::bad_alloc();
    throw DeviceError{error, what};
}

std::string CopyPhys(const DeviceFacts& facts)
{
    return kCopyPhysPrefix + (facts.bus.empty() ? std::string("none") : facts.bus) + "/" +
           facts.phys;
}

} // namespace

GrabbedMouse::GrabbedMouse(const DeviceFacts& facts, const Spindrel& filter,
                           ModifierSource& modifiers)
    : fPath(filter, modifiers)
{
    try {
        fSourceFd = open(facts.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fSourceFd < 0)
            Fail(errno, "cannot open " + facts.node);
        if (const int error = libevdev_new_from_fd(fSourceFd, &fSource); error < 0)
            Fail(-error, "cannot read the capabilities of " + facts.node);
        // Horizontal steps must reach applications, also from a mouse
        // without a horizontal wheel; libinput scrolls a device that
        // declares high resolution by those events alone.
        // Tried before the copy is made, so that a mouse another program
        // holds brings no copy and goes again.
        if (const int error = TryGrab(); error != 0)
            Fail(error, "cannot grab " + facts.node);
        libevdev_enable_event_code(fSource, EV_REL, REL_HWHEEL, nullptr);
        if (libevdev_has_event_code(fSource, EV_REL, REL_WHEEL_HI_RES))
            libevdev_enable_event_code(fSource, EV_REL, REL_HWHEEL_HI_RES, nullptr);
        fUinputFd = open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fUinputFd < 0)
            Fail(errno, "cannot open /dev/uinput");
        // libevdev does not copy the phys; the copy is known by it.
        if (ioctl(fUinputFd, UI_SET_PHYS, CopyPhys(facts).c_str()) < 0)
            Fail(errno, "cannot set the phys of the copy");
        if (const int error = libevdev_uinput_create_from_device(fSource, fUinputFd, &fCopy);
            error < 0)
            Fail(-error, "cannot make the copy of " + facts.node);
    } catch (...) {
        libevdev_free(fSource);
        if (fUinputFd >= 0)
            close(fUinputFd);
        if (fSourceFd >= 0)
            close(fSourceFd);
        throw;
    }
}

GrabbedMouse::~GrabbedMouse()
{
    if (fGrabbed) {
        ReleaseButtons();
        libevdev_grab(fSource, LIBEVDEV_UNGRAB);
    }
    libevdev_uinput_destroy(fCopy);
    close(fUinputFd);
    libevdev_free(fSource);
    close(fSourceFd);
}

int GrabbedMouse::CopyFd() const
{
    return libevdev_uinput_get_fd(fCopy);
}

std::vector<uint16_t> GrabbedMouse::HeldKeys() const
{
    std::vector<uint16_t> held;
    for (unsigned code = 0; code <= KEY_MAX; code++) {
        if (libevdev_has_event_code(fSource, EV_KEY, code) &&
            libevdev_get_event_value(fSource, EV_KEY, code) != 0)
            held.push_back(static_cast<uint16_t>(code));
    }
    return held;
}

int GrabbedMouse::TryGrab()
{
    if (fGrabbed || !HeldKeys().empty())
        return 0;
    if (const int error = libevdev_grab(fSource, LIBEVDEV_GRAB); error < 0)
        return -error;
    fGrabbed = true;
    return 0;
}

int GrabbedMouse::WriteFrame(const EventSpan& frame)
{
    if (frame.count == 0 || !fGrabbed)
        return 0;
    // One write a frame: the copy's readers see it whole, at once.
    return WriteAll(CopyFd(), frame.events, frame.count * sizeof *frame.events);
}

int GrabbedMouse::Read()
{
    for (;;) {
        input_event event;
        const int status = libevdev_next_event(fSource, LIBEVDEV_READ_FLAG_NORMAL, &event);
        if (status == -EAGAIN)
            break;
        if (status < 0)
            return -status;
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            if (const int error = Resync(); error != 0)
                return error;
            continue;
        }
        if (const int error = WriteFrame(fPath.Add(event)); error != 0)
            return error;
    }
    // Held buttons postpone the grab; the read that releases the last one
    // brings it.
    return TryGrab();
}

// The kernel dropped events: the unfinished frame goes, and the copy is
// brought to the mouse's state, as libevdev reads it again, in one frame of
// its own.
int GrabbedMouse::Resync()
{
    fPath.DropUnfinished();
    std::vector<input_event> changes;
    input_event event;
    int status;
    while ((status = libevdev_next_event(fSource, LIBEVDEV_READ_FLAG_SYNC, &event)) ==
           LIBEVDEV_READ_STATUS_SYNC) {
        if (event.type != EV_SYN)
            changes.push_back(event);
    }
    if (status < 0 && status != -EAGAIN)
        return -status;
    if (changes.empty() || !fGrabbed)
        return 0;
    changes.push_back({{}, EV_SYN, SYN_REPORT, 0});
    return WriteAll(CopyFd(), changes.data(), changes.size() * sizeof changes[0]);
}

void GrabbedMouse::ReleaseButtons()
{
    std::vector<input_event> releases;
    for (const uint16_t code : HeldKeys())
        releases.push_back({{}, EV_KEY, code, 0});
    if (releases.empty())
        return;
    releases.push_back({{}, EV_SYN, SYN_REPORT, 0});
    // The copy is about to go; a failed write leaves nothing to mend.
    WriteAll(CopyFd(), releases.data(), releases.size() * sizeof releases[0]);
}

void GrabbedMouse::ReadCopy()
{
    input_event events[16];
    ssize_t got;
    while ((got = read(CopyFd(), events, sizeof events)) > 0) {
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof events[0]; i++) {
            // A light that cannot be set is no reason to stop the mouse.
            if (events[i].type == EV_LED)
                libevdev_kernel_set_led_value(fSource, events[i].code,
                                              events[i].value != 0 ? LIBEVDEV_LED_ON
                                                                   : LIBEVDEV_LED_OFF);
        }
    }
}
