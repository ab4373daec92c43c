#include "daemon/GrabbedMouse.h"

#include "text/SafeText.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

namespace {

// Where nothing goes: a device not yet grabbed reaches its readers itself.
class Discard final : public FrameSink
{
  public:
    void Put(const input_event*, size_t) override {}
};

Descriptor Opened(const std::string& path, int flags)
{
    Descriptor fd(open(path.c_str(), flags | O_CLOEXEC));
    if (!fd.Valid())
        FailStep(errno, "cannot open " + Printable(path));
    return fd;
}

std::string CopyPhys(const DeviceFacts& facts)
{
    return kCopyPhysPrefix + (facts.bus.empty() ? std::string("none") : facts.bus) + "/" +
           facts.phys;
}

bool HasAnyHighResolution(const libevdev* device)
{
    return libevdev_has_event_code(device, EV_REL, REL_WHEEL_HI_RES) ||
           libevdev_has_event_code(device, EV_REL, REL_HWHEEL_HI_RES);
}

} // namespace

std::string CopyName(const DeviceFacts& facts)
{
    if (facts.name.empty())
        return IdsText(facts);
    if (facts.name.size() <= kMaxCopyName)
        return facts.name;
    size_t cut = kMaxCopyName;
    while (cut > 0 && (static_cast<unsigned char>(facts.name[cut]) & 0xC0) == 0x80)
        cut--;
    return facts.name.substr(0, cut);
}

GrabbedMouse::GrabbedMouse(EventLoop& loop, const DeviceFacts& facts, const Spindrel& filter,
                           ModifierSource& modifiers, Handlers handlers)
    : fNode(facts.node), fHandlers(std::move(handlers)),
      fSourceFd(Opened(facts.node, O_RDWR | O_NONBLOCK)),
      fUinputFd(Opened("/dev/uinput", O_RDWR | O_NONBLOCK)), fFrames(filter, nullptr, &modifiers),
      fOut(fUinputFd.Get())
{
    try {
        if (const int error = libevdev_new_from_fd(fSourceFd.Get(), &fSource); error < 0)
            FailStep(-error, "cannot read the capabilities of " + Printable(fNode));
        // libevdev can answer success with a device left unread when a copy
        // of a name cannot be allocated.
        if (libevdev_get_fd(fSource) != fSourceFd.Get())
            throw std::bad_alloc();
        // Frames are timed on the clock the loop's timers run on.
        if (const int error = libevdev_set_clock_id(fSource, CLOCK_MONOTONIC); error < 0)
            FailStep(-error, "cannot set the clock of " + Printable(fNode));
        // Tried before the copy is made, so that a device another program
        // holds brings no copy and goes again.
        TryGrab();
        MakeCopy(facts);
        fSourceWatch = std::make_unique<EventLoop::Watch>(
            loop, fSourceFd.Get(), [this] { Guarded(&GrabbedMouse::Read); }, fHandlers.noMemory);
        fCopyWatch = std::make_unique<EventLoop::Watch>(
            loop, fUinputFd.Get(), [this] { Guarded(&GrabbedMouse::ReadCopy); },
            fHandlers.noMemory);
    } catch (...) {
        if (fCopy != nullptr)
            libevdev_uinput_destroy(fCopy);
        libevdev_free(fSource);
        throw;
    }
}

void GrabbedMouse::MakeCopy(const DeviceFacts& facts)
{
    fCopyName = ::CopyName(facts);
    libevdev_set_name(fSource, fCopyName.c_str());
    // Horizontal steps must reach applications from a mouse without a
    // horizontal wheel, and vertical ones from a wheel of its own node
    // when the wheels are swapped; libinput scrolls a device that declares
    // high resolution by those events alone.
    const bool highResolution = HasAnyHighResolution(fSource);
    for (const unsigned code : {REL_WHEEL, REL_HWHEEL})
        libevdev_enable_event_code(fSource, EV_REL, code, nullptr);
    if (highResolution) {
        for (const unsigned code : {REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
            libevdev_enable_event_code(fSource, EV_REL, code, nullptr);
    }
    fRepeats = libevdev_has_event_type(fSource, EV_REP);
    // libevdev does not copy the phys.
    if (ioctl(fUinputFd.Get(), UI_SET_PHYS, CopyPhys(facts).c_str()) < 0)
        FailStep(errno, "cannot set the phys of the copy of " + Printable(fNode));
    if (const int error = libevdev_uinput_create_from_device(fSource, fUinputFd.Get(), &fCopy);
        error < 0)
        FailStep(-error, "cannot make the copy of " + Printable(fNode));
    char input[64] = {};
    if (ioctl(fUinputFd.Get(), UI_GET_SYSNAME(sizeof input - 1), input) < 0)
        FailStep(errno, "cannot name the copy of " + Printable(fNode));
    fCopyInput = input;
    const char* node = libevdev_uinput_get_devnode(fCopy);
    fCopyNode = node != nullptr ? node : "";
    TurnCopyRepeatOff();
}

GrabbedMouse::~GrabbedMouse()
{
    fSourceWatch.reset();
    fCopyWatch.reset();
    if (fGrabbed) {
        ReleaseKeys();
        libevdev_grab(fSource, LIBEVDEV_UNGRAB);
    }
    libevdev_uinput_destroy(fCopy);
    libevdev_free(fSource);
}

void GrabbedMouse::Guarded(void (GrabbedMouse::*step)())
{
    try {
        (this->*step)();
    } catch (const DeviceError& error) {
        // The policy may destroy this mouse: nothing of it is touched after.
        fHandlers.failed(error);
    }
}

size_t GrabbedMouse::HeldKeys(input_event* releases) const
{
    size_t held = 0;
    for (unsigned code = 0; code <= KEY_MAX; code++) {
        if (libevdev_has_event_code(fSource, EV_KEY, code) &&
            libevdev_get_event_value(fSource, EV_KEY, code) != 0) {
            if (releases != nullptr)
                releases[held] = {{}, EV_KEY, static_cast<uint16_t>(code), 0};
            held++;
        }
    }
    return held;
}

void GrabbedMouse::TryGrab()
{
    if (fGrabbed || HeldKeys(nullptr) > 0)
        return;
    if (const int error = libevdev_grab(fSource, LIBEVDEV_GRAB); error < 0)
        FailStep(-error, "cannot grab " + Printable(fNode));
    fGrabbed = true;
}

void GrabbedMouse::Pass(size_t count, Microseconds now)
{
    Discard nowhere;
    fFrames.Take(fIn, count, now, fGrabbed ? static_cast<FrameSink&>(fOut) : nowhere);
}

void GrabbedMouse::Read()
{
    const Microseconds now = MonotonicNow();
    for (;;) {
        size_t count = 0;
        int status = LIBEVDEV_READ_STATUS_SUCCESS;
        while (count < kReadEvents &&
               (status = libevdev_next_event(fSource, LIBEVDEV_READ_FLAG_NORMAL, &fIn[count])) ==
                   LIBEVDEV_READ_STATUS_SUCCESS)
            count++;
        Pass(count, now);
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            Resync();
            continue;
        }
        if (status == -EAGAIN)
            break;
        if (status < 0)
            FailStep(-status, "cannot read " + Printable(fNode));
    }
    // One write for every frame of the read, each whole.
    if (const int error = fOut.Flush(); error != 0)
        FailStep(error, "cannot write to the copy of " + Printable(fNode));
    // Held keys postpone the grab; the read that releases the last one
    // brings it.
    TryGrab();
}

// The kernel dropped events: the unfinished frame goes, and the copy is
// brought to the device's state, as libevdev reads it again, in one frame
// of its own.
void GrabbedMouse::Resync()
{
    fFrames.DropUnfinished();
    size_t count = 0;
    input_event event;
    int status;
    while ((status = libevdev_next_event(fSource, LIBEVDEV_READ_FLAG_SYNC, &event)) ==
           LIBEVDEV_READ_STATUS_SYNC) {
        if (event.type != EV_SYN && count + 1 < kReadEvents)
            fIn[count++] = event;
    }
    if (status < 0 && status != -EAGAIN)
        FailStep(-status, "cannot read " + Printable(fNode));
    if (count == 0 || !fGrabbed)
        return;
    fIn[count++] = input_event{{}, EV_SYN, SYN_REPORT, 0};
    fOut.Put(fIn, count);
}

void GrabbedMouse::ReleaseKeys()
{
    // fIn is free now, and holds every key: nothing is allocated on the way
    // out.
    static_assert(kReadEvents > KEY_MAX + 1);
    size_t count = HeldKeys(fIn);
    if (count == 0)
        return;
    fIn[count++] = {{}, EV_SYN, SYN_REPORT, 0};
    // The copy is about to go; a failed write leaves nothing to mend.
    WriteAll(fUinputFd.Get(), fIn, count * sizeof fIn[0]);
}

void GrabbedMouse::TurnCopyRepeatOff()
{
    if (!fRepeats)
        return;
    const input_event off[3] = {
        {{}, EV_REP, REP_DELAY, 0}, {{}, EV_REP, REP_PERIOD, 0}, {{}, EV_SYN, SYN_REPORT, 0}};
    if (const int error = WriteAll(fUinputFd.Get(), off, sizeof off); error != 0)
        FailStep(error, "cannot turn the repeat of the copy of " + Printable(fNode) + " off");
}

void GrabbedMouse::ReadCopy()
{
    input_event events[16];
    ssize_t got;
    bool repeatSet = false;
    while ((got = read(fUinputFd.Get(), events, sizeof events)) > 0) {
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof events[0]; i++) {
            const input_event& event = events[i];
            // A light that cannot be set is no reason to stop the mouse.
            if (event.type == EV_LED)
                libevdev_kernel_set_led_value(
                    fSource, event.code, event.value != 0 ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
            // A rate set on the copy is the device's to keep; the zeros
            // are the copy's own repeat turned off, coming back.
            if (event.type == EV_REP && event.value > 0 && event.code <= REP_MAX) {
                unsigned int rate[REP_CNT] = {};
                if (ioctl(fSourceFd.Get(), EVIOCGREP, rate) == 0) {
                    rate[event.code] = static_cast<unsigned int>(event.value);
                    ioctl(fSourceFd.Get(), EVIOCSREP, rate);
                }
                repeatSet = true;
            }
        }
    }
    if (repeatSet)
        TurnCopyRepeatOff();
}
