#include "daemon/MouseCopy.h"

#include "daemon/DeviceError.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

const unsigned kHighResolutionCodes[] = {REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};

// As much of a device's phys as a copy keeps: a USB path of many hubs.
const size_t kMaxCopyPhys = 64;

Descriptor OpenUinput()
{
    Descriptor fd(open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        FailStep(errno, "cannot open /dev/uinput");
    return fd;
}

// The phys a device chose, as the copy carries it: one word of printable
// ASCII, each other byte an underscore, so that no control byte reaches
// sysfs or whoever shows it; and no "..", as the copy's mark is a path.
std::string SafePhysWord(const std::string& phys)
{
    std::string safe = phys.substr(0, kMaxCopyPhys);
    for (char& c : safe) {
        if (c < '!' || c > '~')
            c = '_';
    }
    for (size_t at = 0; (at = safe.find("..", at)) != std::string::npos;)
        safe[at] = '_';
    return safe;
}

} // namespace

std::string CopyPhys(const DeviceFacts& facts)
{
    return kCopyPhysPrefix + (facts.bus.empty() ? std::string("none") : SafePhysWord(facts.bus)) +
           "/" + SafePhysWord(facts.phys);
}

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

bool HasAnyHighResolution(const libevdev* device)
{
    return libevdev_has_event_code(device, EV_REL, REL_WHEEL_HI_RES) ||
           libevdev_has_event_code(device, EV_REL, REL_HWHEEL_HI_RES);
}

MouseCopy::MouseCopy(libevdev* source, const DeviceFacts& facts, bool highResolution)
    : fSource(facts.node), fMark(kCopyMarks, CopyPhys(facts)), fFd(OpenUinput()),
      fHighResolution(highResolution), fRepeats(libevdev_has_event_type(source, EV_REP)),
      fName(CopyName(facts)), fOut(fFd.Get())
{
    libevdev_set_name(source, fName.c_str());
    // Horizontal steps must reach applications from a mouse without a
    // horizontal wheel, and vertical ones from a wheel of its own node
    // when the wheels are swapped; libinput scrolls a device that declares
    // high resolution by those events alone.
    for (const unsigned code : {REL_WHEEL, REL_HWHEEL})
        libevdev_enable_event_code(source, EV_REL, code, nullptr);
    // libevdev copies what the device has; a copy without high resolution
    // is made from the device with those codes off for the moment, as
    // libevdev drops the events of a code that is off.
    const bool sourceHasThem = HasAnyHighResolution(source);
    for (const unsigned code : kHighResolutionCodes) {
        if (highResolution)
            libevdev_enable_event_code(source, EV_REL, code, nullptr);
        else
            libevdev_disable_event_code(source, EV_REL, code);
    }
    // libevdev does not copy the phys.
    int error = ioctl(fFd.Get(), UI_SET_PHYS, CopyPhys(facts).c_str()) < 0 ? errno : 0;
    if (error == 0)
        error = -libevdev_uinput_create_from_device(source, fFd.Get(), &fCopy);
    if (!highResolution && sourceHasThem) {
        for (const unsigned code : kHighResolutionCodes)
            libevdev_enable_event_code(source, EV_REL, code, nullptr);
    }
    if (error != 0)
        FailStep(error, "cannot make the copy of " + Printable(fSource));
    try {
        char input[64] = {};
        if (ioctl(fFd.Get(), UI_GET_SYSNAME(sizeof input - 1), input) < 0)
            FailStep(errno, "cannot name the copy of " + Printable(fSource));
        fInput = input;
        const char* node = libevdev_uinput_get_devnode(fCopy);
        fNode = node != nullptr ? node : "";
        TurnRepeatOff();
    } catch (...) {
        libevdev_uinput_destroy(fCopy);
        throw;
    }
}

MouseCopy::~MouseCopy()
{
    libevdev_uinput_destroy(fCopy);
}

void MouseCopy::TurnRepeatOff()
{
    if (!fRepeats)
        return;
    const input_event off[3] = {
        {{}, EV_REP, REP_DELAY, 0}, {{}, EV_REP, REP_PERIOD, 0}, {{}, EV_SYN, SYN_REPORT, 0}};
    if (const int error = WriteAll(fFd.Get(), off, sizeof off); error != 0)
        FailStep(error, "cannot turn the repeat of the copy of " + Printable(fSource) + " off");
}

void MouseCopy::ReadBack(libevdev* source, int sourceFd)
{
    input_event events[16];
    ssize_t got;
    bool repeatSet = false;
    while ((got = read(fFd.Get(), events, sizeof events)) > 0) {
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof events[0]; i++) {
            const input_event& event = events[i];
            if (event.type == EV_LED)
                libevdev_kernel_set_led_value(
                    source, event.code, event.value != 0 ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
            // A rate set on the copy is the device's to keep; the zeros
            // are the copy's own repeat turned off, coming back.
            if (event.type == EV_REP && event.value > 0 && event.code <= REP_MAX) {
                unsigned int rate[REP_CNT] = {};
                if (ioctl(sourceFd, EVIOCGREP, rate) == 0) {
                    rate[event.code] = static_cast<unsigned int>(event.value);
                    ioctl(sourceFd, EVIOCSREP, rate);
                }
                repeatSet = true;
            }
        }
    }
    if (repeatSet)
        TurnRepeatOff();
}
