#include "daemon/GrabbedMouse.h"

#include "daemon/Timing.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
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

FrameSink& Nowhere()
{
    static Discard nowhere;
    return nowhere;
}

Descriptor Opened(const std::string& path, int flags)
{
    Descriptor fd(open(path.c_str(), flags | O_CLOEXEC));
    if (!fd.Valid())
        FailStep(errno, "cannot open " + Printable(path));
    return fd;
}

} // namespace

GrabbedMouse::GrabbedMouse(EventLoop& loop, const DeviceFacts& facts, const HostRecord& record,
                           ModifierSource& modifiers, Handlers handlers)
    : fLoop(loop), fFacts(facts), fHandlers(std::move(handlers)), fRecord(&record),
      fSourceFd(Opened(facts.node, O_RDWR | O_NONBLOCK)),
      fFrames(record.filter, record.wheel, CopyResolution::None, nullptr, &modifiers)
{
    const std::string& node = fFacts.node;
    try {
        if (const int error = libevdev_new_from_fd(fSourceFd.Get(), &fSource); error < 0)
            FailStep(-error, "cannot read the capabilities of " + Printable(node));
        // libevdev can answer success with a device left unread when a copy
        // of a name cannot be allocated.
        if (libevdev_get_fd(fSource) != fSourceFd.Get())
            throw std::bad_alloc();
        // Frames are timed on the clock the loop's timers run on.
        if (const int error = libevdev_set_clock_id(fSource, CLOCK_MONOTONIC); error < 0)
            FailStep(-error, "cannot set the clock of " + Printable(node));
        // Tried before the copy is made, so that a device another program
        // holds brings no copy and goes again.
        TryGrab();
        fCopy = std::make_unique<MouseCopy>(fSource, fFacts, WantsHighResolution());
        fFrames.Rebind(record.filter, record.wheel, Resolution());
        fSourceWatch = std::make_unique<EventLoop::Watch>(
            loop, fSourceFd.Get(), [this] { Guarded(&GrabbedMouse::Read); }, fHandlers.noMemory);
        WatchCopy();
        fRemakeSoon = std::make_unique<EventLoop::Timer>(
            loop, [this] { Guarded(&GrabbedMouse::RemakeCopy); }, fHandlers.noMemory);
        fReleaseSoon = std::make_unique<EventLoop::Timer>(
            loop, [this] { Guarded(&GrabbedMouse::ReleaseDue); }, fHandlers.noMemory);
        fRetireOld = std::make_unique<EventLoop::Timer>(
            loop, [this] { fOldCopy.reset(); }, fHandlers.noMemory);
    } catch (...) {
        fCopy.reset();
        libevdev_free(fSource);
        throw;
    }
}

GrabbedMouse::~GrabbedMouse()
{
    fSourceWatch.reset();
    fCopyWatch.reset();
    if (fGrabbed) {
        ReleaseKeys();
        libevdev_grab(fSource, LIBEVDEV_UNGRAB);
    }
    fCopy.reset();
    fOldCopy.reset();
    libevdev_free(fSource);
}

std::unique_ptr<MouseCopy> GrabbedMouse::Retire()
{
    fSourceWatch.reset();
    fCopyWatch.reset();
    fRemakeSoon.reset();
    fReleaseSoon.reset();
    if (fGrabbed) {
        ReleaseKeys();
        libevdev_grab(fSource, LIBEVDEV_UNGRAB);
        fGrabbed = false;
    }
    return std::move(fCopy);
}

bool GrabbedMouse::WantsHighResolution() const
{
    return HasAnyHighResolution(fSource) && fRecord->wheel.highResolution;
}

CopyResolution GrabbedMouse::Resolution() const
{
    return fCopy->HighResolution() ? CopyResolution::Both : CopyResolution::None;
}

FrameSink& GrabbedMouse::Out()
{
    return fGrabbed ? static_cast<FrameSink&>(fCopy->Out()) : Nowhere();
}

void GrabbedMouse::Rebind(const HostRecord& record)
{
    fRecord = &record;
    // What the wheel's stages hold goes out as it would have; the loop
    // writes it.
    if (fFrames.Due()) {
        fFrames.Release(kEveryStep, Out());
        fReleaseSoon->At(MonotonicNow());
    }
    fFrames.Rebind(record.filter, record.wheel, Resolution());
    fRemake = WantsHighResolution() != fCopy->HighResolution();
    if (fRemake)
        fRemakeSoon->At(MonotonicNow());
}

void GrabbedMouse::RemakeCopy()
{
    if (!fRemake || HeldKeys(nullptr) > 0)
        return;
    // The new copy first: the old one stays while it cannot be made.
    auto copy = std::make_unique<MouseCopy>(fSource, fFacts, WantsHighResolution());
    fFrames.Release(kEveryStep, Out());
    Flush();
    fCopyWatch.reset();
    // The old copy stays a while, so that its last frame is read.
    fOldCopy = std::move(fCopy);
    fRetireOld->At(MonotonicNow() + Microseconds{kRetiredCopyMilliseconds} * 1000);
    fCopy = std::move(copy);
    WatchCopy();
    fFrames.Rebind(fRecord->filter, fRecord->wheel, Resolution());
    fRemake = false;
    fHandlers.copyMade();
}

void GrabbedMouse::WatchCopy()
{
    fCopyWatch = std::make_unique<EventLoop::Watch>(
        fLoop, fCopy->Fd(), [this] { Guarded(&GrabbedMouse::ReadCopy); }, fHandlers.noMemory);
}

void GrabbedMouse::ReadCopy()
{
    fCopy->ReadBack(fSource, fSourceFd.Get());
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
        FailStep(-error, "cannot grab " + Printable(fFacts.node));
    fGrabbed = true;
}

void GrabbedMouse::Pass(size_t count, Microseconds now)
{
    fFrames.Take(fIn, count, now, Out());
}

void GrabbedMouse::Flush()
{
    if (const int error = fCopy->Out().Flush(); error != 0)
        FailStep(error, "cannot write to the copy of " + Printable(fFacts.node));
}

void GrabbedMouse::ReleaseDue()
{
    // The frames the kernel queued meanwhile come first: a read lets out
    // by their stamps what they decide, and then what the clock says.
    Read();
}

void GrabbedMouse::ArmRelease()
{
    if (const std::optional<Microseconds> due = fFrames.Due())
        fReleaseSoon->At(*due);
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
        // What the frames left in fIn goes out from there only once fIn is
        // read into no more.
        if (status != -EAGAIN)
            fCopy->Out().Settle();
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            Resync();
            continue;
        }
        if (status == -EAGAIN)
            break;
        if (status < 0)
            FailStep(-status, "cannot read " + Printable(fFacts.node));
    }
    // Only once nothing more waits, what the clock says is due: the stamps
    // of the frames queued before now decide first whether the wheel went
    // on within a window, so a stall lets no jump through.
    fFrames.Release(now, Out());
    // One write for every frame of the read, each whole.
    Flush();
    ArmRelease();
    // Held keys postpone the grab and a new copy; the read that releases
    // the last one brings them.
    TryGrab();
    RemakeCopy();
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
        FailStep(-status, "cannot read " + Printable(fFacts.node));
    if (count == 0 || !fGrabbed)
        return;
    fIn[count++] = input_event{{}, EV_SYN, SYN_REPORT, 0};
    fCopy->Out().Put(fIn, count);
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
    WriteAll(fCopy->Fd(), fIn, count * sizeof fIn[0]);
}
