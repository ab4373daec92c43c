// A mouse taken by the daemon, or a wheel of one on a node of its own:
// opened with libevdev, grabbed once no key or button is held (the read that
// releases the last one grabs it), copied into a virtual device of its own
// (MouseCopy.h), its frames rewritten on the way to the copy. It watches its
// own descriptors on the daemon's loop.
#ifndef SPINDREL_DAEMON_GRABBED_MOUSE_H
#define SPINDREL_DAEMON_GRABBED_MOUSE_H

#include "daemon/Descriptor.h"
#include "daemon/DeviceError.h"
#include "daemon/DeviceRole.h"
#include "daemon/EventLoop.h"
#include "daemon/MouseCopy.h"
#include "evdev/EvdevFrames.h"

#include <functional>
#include <memory>
#include <string>

struct libevdev;

class GrabbedMouse
{
  public:
    struct Handlers
    {
        // The mouse cannot go on: unplugged (DeviceError::Gone), taken by
        // another program before it was grabbed (EBUSY), or a read, a write
        // or a new copy that failed. The mouse may be destroyed from within.
        std::function<void(const DeviceError&)> failed;
        // Memory ran out while its events were handled.
        std::function<void()> noMemory;
        // It has a new copy, for a record that changed its high resolution.
        std::function<void()> copyMade;
    };

    // Opens the device, sets its clock to CLOCK_MONOTONIC, grabs it unless a
    // key or button is held, and makes its copy, with high resolution when
    // the device has it and the record allows it. record must outlive the
    // mouse, or its next Rebind. Throws DeviceError (EBUSY when another
    // program holds the device, before any copy is made), or std::bad_alloc.
    GrabbedMouse(EventLoop& loop, const DeviceFacts& facts, const HostRecord& record,
                 ModifierSource& modifiers, Handlers handlers);
    // Releases every key and button held on the copy, ungrabs the device,
    // destroys the copy and closes both.
    ~GrabbedMouse();
    GrabbedMouse(const GrabbedMouse&) = delete;
    GrabbedMouse& operator=(const GrabbedMouse&) = delete;

    int SourceFd() const { return fSourceFd.Get(); }
    // Lets the device go at once: nothing of it is watched any more, what
    // is held on the copy is released and the device ungrabbed. Returns the
    // copy, to be destroyed a while later (kRetiredCopyMilliseconds); the
    // mouse is then only to be destroyed. Throws nothing: a release that
    // cannot be written leaves nothing to mend.
    std::unique_ptr<MouseCopy> Retire();

    const std::string& CopyInput() const { return fCopy->Input(); }
    const std::string& CopyName() const { return fCopy->Name(); }
    const std::string& CopyNode() const { return fCopy->Node(); }

    // The record from the next frame on. When it changes whether the copy
    // has high resolution, a new copy is made, from the loop, once no key
    // or button is held.
    void Rebind(const HostRecord& record);

  private:
    bool WantsHighResolution() const;
    CopyResolution Resolution() const;
    // Reads what the device has, writing its frames to the copy once
    // grabbed, in one write. Throws DeviceError.
    void Read();
    void Pass(size_t count, Microseconds now);
    // Where frames go: the copy once the device is grabbed, else nowhere.
    FrameSink& Out();
    // Writes what is buffered for the copy. Throws DeviceError.
    void Flush();
    // What the wheel's stages hold goes out when due, by the loop's timer.
    void ReleaseDue();
    void ArmRelease();
    void Resync();
    // Grabs the device unless a key is held. Throws DeviceError.
    void TryGrab();
    // Makes the copy the record wants, once no key is held.
    void RemakeCopy();
    void WatchCopy();
    void ReadCopy();
    // How many keys and buttons are held, as libevdev has read them; their
    // releases go to releases when it is not null.
    size_t HeldKeys(input_event* releases) const;
    void ReleaseKeys();
    // Runs a handler of the loop's, telling a DeviceError to the policy.
    void Guarded(void (GrabbedMouse::*step)());

    EventLoop& fLoop;
    DeviceFacts fFacts;
    Handlers fHandlers;
    const HostRecord* fRecord;
    Descriptor fSourceFd;
    libevdev* fSource = nullptr;
    std::unique_ptr<MouseCopy> fCopy;
    std::unique_ptr<MouseCopy> fOldCopy; // the one a new copy replaced, for a while
    bool fGrabbed = false;
    bool fRemake = false; // the record wants another copy
    EvdevFrames fFrames;
    std::unique_ptr<EventLoop::Watch> fSourceWatch, fCopyWatch;
    std::unique_ptr<EventLoop::Timer> fRemakeSoon, fReleaseSoon, fRetireOld;
    static constexpr Microseconds kEveryStep = INT64_MAX; // a time every held step is due by
    static constexpr size_t kReadEvents = kMaxFrameEvents;
    input_event fIn[kReadEvents];
};

#endif // SPINDREL_DAEMON_GRABBED_MOUSE_H
