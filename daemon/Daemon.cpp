#include "daemon/Daemon.h"

#include "daemon/DeviceStates.h"
#include "daemon/GrabbedMouse.h"
#include "daemon/KernelModifiers.h"
#include "daemon/UdevFacts.h"

#include <fcntl.h>
#include <libudev.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

const char* const kLockName = "lock";

namespace {

// How often a mouse another program holds is tried again, besides when
// udev reports it.
const int kRetrySeconds = 10;
// udev's events wait here while the loop is busy; a resume brings many.
const int kMonitorBuffer = 4 * 1024 * 1024;

std::string Reason(const DeviceError& error)
{
    return error.what + ": " + std::strerror(error.error);
}

struct UdevDeleter
{
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevDeleter>;

class Descriptor
{
  public:
    explicit Descriptor(int fd = -1) : fFd(fd) {}
    ~Descriptor()
    {
        if (fFd >= 0)
            close(fFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fFd; }
    void Reset(int fd)
    {
        if (fFd >= 0)
            close(fFd);
        fFd = fd;
    }

  private:
    int fFd;
};

// A device as the daemon keeps it, by its syspath.
struct Tracked
{
    DeviceFacts facts;
    Decision decision; // what the rule says
    Decision outcome;  // what became of it: for spindrel devices
    std::unique_ptr<GrabbedMouse> mouse;
    std::unique_ptr<Descriptor> watched; // a keyboard's descriptor
    bool busy = false;                   // another program holds the mouse
};

class Loop
{
  public:
    explicit Loop(const DaemonOptions& options) : fOptions(options), fFilter(options.filter) {}
    ~Loop()
    {
        // Every copy goes, its buttons released and its mouse ungrabbed.
        fDevices.clear();
    }

    int Run();

  private:
    bool Start();
    void Enumerate();
    void Consider(const DeviceFacts& facts);
    void Take(Tracked& device);
    void Watch(Tracked& device);
    void Forget(const std::string& syspath, const char* why);
    void OnDevice(const std::string& syspath, bool copy);
    void OnMouse(const std::string& syspath);
    void OnCopy(const std::string& syspath);
    void OnUdev();
    void RetryBusy();
    bool OnSignal(); // false to stop
    void Poll(int fd, uint64_t key);
    void Unpoll(int fd);
    void Say(const Tracked& device, const std::string& what);
    void Leave(Tracked& device, const std::string& why);
    // Writes what became of each device for spindrel devices, after a change.
    void Publish();
    void SayStarted();

    const DaemonOptions& fOptions;
    const Spindrel* fFilter;
    KernelModifiers fModifiers;
    Descriptor fLock, fEpoll, fSignals, fTimer;
    UdevPointer<udev> fUdev;
    UdevPointer<udev_monitor> fMonitor;
    std::map<std::string, Tracked> fDevices;
    // epoll's keys: which device a descriptor is, and whether its copy.
    std::map<uint64_t, std::pair<std::string, bool>> fKeys;
    uint64_t fNextKey = 16;
    bool fChanged = false;
    bool fStatesFailed = false; // said once
};

enum : uint64_t
{
    kSignalKey = 1,
    kMonitorKey,
    kTimerKey
};

void Loop::Say(const Tracked& device, const std::string& what)
{
    fOptions.say(device.facts.node + " \"" + device.facts.name + "\": " + what);
}

bool Loop::Start()
{
    mkdir(fOptions.runtimeFolder.c_str(), 0755);
    const std::string lock = fOptions.runtimeFolder + "/" + kLockName;
    fLock.Reset(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fLock.Get() < 0) {
        fOptions.say("cannot open " + lock + ": " + std::strerror(errno));
        return false;
    }
    if (flock(fLock.Get(), LOCK_EX | LOCK_NB) != 0) {
        fOptions.say(errno == EWOULDBLOCK
                         ? "another spindrel daemon is running (it holds " + lock + ")"
                         : "cannot lock " + lock + ": " + std::strerror(errno));
        return false;
    }
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    fSignals.Reset(signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
    fEpoll.Reset(epoll_create1(EPOLL_CLOEXEC));
    fTimer.Reset(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (fSignals.Get() < 0 || fEpoll.Get() < 0 || fTimer.Get() < 0) {
        fOptions.say(std::string("cannot set up the event loop: ") + std::strerror(errno));
        return false;
    }
    const itimerspec every{{kRetrySeconds, 0}, {kRetrySeconds, 0}};
    timerfd_settime(fTimer.Get(), 0, &every, nullptr);

    // The monitor first, then the list: a device plugged in between is in
    // one or the other.
    fUdev.reset(udev_new());
    if (fUdev)
        fMonitor.reset(udev_monitor_new_from_netlink(fUdev.get(), "udev"));
    if (!fMonitor ||
        udev_monitor_filter_add_match_subsystem_devtype(fMonitor.get(), "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(fMonitor.get()) < 0) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        fOptions.say(std::string("cannot listen to udev: ") + std::strerror(errno));
        return false;
    }
    udev_monitor_set_receive_buffer_size(fMonitor.get(), kMonitorBuffer);
    Poll(fSignals.Get(), kSignalKey);
    Poll(udev_monitor_get_fd(fMonitor.get()), kMonitorKey);
    Poll(fTimer.Get(), kTimerKey);
    return true;
}

void Loop::Poll(int fd, uint64_t key)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key;
    epoll_ctl(fEpoll.Get(), EPOLL_CTL_ADD, fd, &event);
}

void Loop::Unpoll(int fd)
{
    epoll_ctl(fEpoll.Get(), EPOLL_CTL_DEL, fd, nullptr);
}

// Every input device udev knows now: new ones are considered, those gone
// are forgotten.
void Loop::Enumerate()
{
    std::set<std::string> present;
    const bool listed = ForEachInputDevice(fUdev.get(), [this, &present](const DeviceFacts& facts) {
        present.insert(facts.syspath);
        if (fDevices.count(facts.syspath) == 0)
            Consider(facts);
    });
    if (!listed) {
        fOptions.say(std::string("cannot list the input devices: ") + std::strerror(errno));
        return;
    }
    for (auto it = fDevices.begin(); it != fDevices.end();) {
        const std::string syspath = (it++)->first;
        if (present.count(syspath) == 0)
            Forget(syspath, "gone");
    }
}

void Loop::Consider(const DeviceFacts& facts)
{
    Tracked& device = fDevices[facts.syspath];
    device.facts = facts;
    device.decision = Decide(facts, fOptions.choices);
    device.outcome = device.decision;
    fChanged = true;
    Say(device, std::string(RoleName(device.decision.role)) + ": " + device.decision.reason);
    try {
        if (device.decision.role == Role::Grab)
            Take(device);
        else if (device.decision.role == Role::Watch)
            Watch(device);
    } catch (const std::bad_alloc&) {
        device.mouse.reset();
        device.watched.reset();
        Leave(device, "out of memory");
    }
}

void Loop::Take(Tracked& device)
{
    const std::string syspath = device.facts.syspath;
    try {
        device.mouse = std::make_unique<GrabbedMouse>(device.facts, *fFilter, fModifiers);
    } catch (const DeviceError& error) {
        const bool told = device.busy;
        device.busy = error.error == EBUSY;
        if (!told) {
            Leave(device, device.busy ? "another program holds it; tried again when udev "
                                        "reports it, and every " +
                                            std::to_string(kRetrySeconds) + " s"
                                      : Reason(error));
        }
        return;
    }
    GrabbedMouse& mouse = *device.mouse;
    if (device.busy) {
        Say(device, "grabbed, now that the other program let it go");
        device.outcome = device.decision;
        fChanged = true;
    }
    device.busy = false;
    if (device.facts.modifiers)
        fModifiers.Add(mouse.SourceFd());
    const uint64_t source = fNextKey++, copy = fNextKey++;
    fKeys[source] = {syspath, false};
    fKeys[copy] = {syspath, true};
    Poll(mouse.SourceFd(), source);
    Poll(mouse.CopyFd(), copy);
}

void Loop::Leave(Tracked& device, const std::string& why)
{
    Say(device, "left: " + why);
    device.outcome = {Role::Leave, why};
    fChanged = true;
}

void Loop::SayStarted()
{
    size_t grabbed = 0, watched = 0;
    for (const auto& [syspath, device] : fDevices) {
        grabbed += device.outcome.role == Role::Grab;
        watched += device.outcome.role == Role::Watch;
    }
    fOptions.say("started: " + std::to_string(grabbed) + (grabbed == 1 ? " mouse" : " mice") +
                 " grabbed, " + std::to_string(watched) +
                 (watched == 1 ? " keyboard" : " keyboards") +
                 " watched; devices plugged in later are taken as they come (spindrel devices "
                 "tells what became of each)");
}

void Loop::Publish()
{
    if (!fChanged)
        return;
    fChanged = false;
    std::vector<DeviceState> states;
    for (const auto& [syspath, device] : fDevices)
        states.push_back({device.facts.node, device.facts.name, device.outcome});
    const int error = WriteStates(fOptions.runtimeFolder, states);
    if (error != 0 && !fStatesFailed)
        fOptions.say("cannot write " + fOptions.runtimeFolder + "/" + kStatesName + ": " +
                     std::strerror(error) + "; spindrel devices cannot tell what the daemon does");
    fStatesFailed = error != 0;
}

void Loop::Watch(Tracked& device)
{
    auto watched = std::make_unique<Descriptor>(
        open(device.facts.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (watched->Get() < 0) {
        Leave(device, std::string("cannot open it: ") + std::strerror(errno));
        return;
    }
    fModifiers.Add(watched->Get());
    device.watched = std::move(watched);
}

void Loop::Forget(const std::string& syspath, const char* why)
{
    const auto found = fDevices.find(syspath);
    if (found == fDevices.end())
        return;
    Tracked& device = found->second;
    if (device.mouse) {
        fModifiers.Remove(device.mouse->SourceFd());
        Unpoll(device.mouse->SourceFd());
        Unpoll(device.mouse->CopyFd());
    }
    if (device.watched)
        fModifiers.Remove(device.watched->Get());
    for (auto it = fKeys.begin(); it != fKeys.end();)
        it = it->second.first == syspath ? fKeys.erase(it) : std::next(it);
    if (device.decision.role != Role::Leave)
        Say(device, why);
    fDevices.erase(found);
    fChanged = true;
}

void Loop::OnMouse(const std::string& syspath)
{
    Tracked& device = fDevices.at(syspath);
    const int error = device.mouse->Read();
    if (error == 0)
        return;
    if (error == ENODEV) {
        Forget(syspath, "unplugged: its copy is gone");
        return;
    }
    const DeviceFacts facts = device.facts;
    if (error == EBUSY) {
        // Another program took it before a held button let the grab come:
        // considered again, it is tried again with the others it holds.
        Forget(syspath, "another program took it before it was grabbed");
        Consider(facts);
        return;
    }
    Forget(syspath, (std::string("left: ") + std::strerror(error)).c_str());
}

void Loop::OnDevice(const std::string& syspath, bool copy)
{
    try {
        if (copy)
            OnCopy(syspath);
        else
            OnMouse(syspath);
    } catch (const std::bad_alloc&) {
        // Its resync could not be held: the mouse goes, the others stay.
        Forget(syspath, "left: out of memory");
    }
}

void Loop::OnCopy(const std::string& syspath)
{
    fDevices.at(syspath).mouse->ReadCopy();
}

void Loop::OnUdev()
{
    for (;;) {
        errno = 0;
        UdevPointer<udev_device> device(udev_monitor_receive_device(fMonitor.get()));
        if (!device) {
            // The socket overflowed (as after a resume): what was missed is
            // only in a new list.
            if (errno == ENOBUFS)
                Enumerate();
            return;
        }
        const char* action = udev_device_get_action(device.get());
        const char* syspath = udev_device_get_syspath(device.get());
        if (action == nullptr || syspath == nullptr)
            continue;
        if (std::strcmp(action, "remove") == 0) {
            Forget(syspath, "unplugged: its copy is gone");
            continue;
        }
        const std::optional<DeviceFacts> facts = FactsOf(device.get());
        if (!facts)
            continue;
        const auto known = fDevices.find(facts->syspath);
        if (known == fDevices.end())
            Consider(*facts);
        else if (known->second.busy)
            Take(known->second);
    }
}

void Loop::RetryBusy()
{
    uint64_t expirations;
    if (read(fTimer.Get(), &expirations, sizeof expirations) < 0)
        return;
    for (auto& [syspath, device] : fDevices) {
        if (device.busy)
            Take(device);
    }
}

bool Loop::OnSignal()
{
    signalfd_siginfo info;
    while (read(fSignals.Get(), &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGHUP)
            return false;
        const Spindrel* filter = fOptions.reload();
        if (filter == nullptr)
            continue;
        fFilter = filter;
        for (auto& [syspath, device] : fDevices) {
            if (device.mouse)
                device.mouse->Rebind(*fFilter);
        }
    }
    return true;
}

int Loop::Run()
{
    if (!Start())
        return 1;
    Enumerate();
    SayStarted();
    for (;;) {
        Publish();
        epoll_event events[16];
        const int ready = epoll_wait(fEpoll.Get(), events, 16, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            fOptions.say(std::string("the event loop failed: ") + std::strerror(errno));
            return 1;
        }
        for (int i = 0; i < ready; i++) {
            const uint64_t key = events[i].data.u64;
            if (key == kSignalKey) {
                if (!OnSignal())
                    return 0;
            } else if (key == kMonitorKey) {
                OnUdev();
            } else if (key == kTimerKey) {
                RetryBusy();
            } else if (const auto found = fKeys.find(key); found != fKeys.end()) {
                const auto [syspath, copy] = found->second;
                OnDevice(syspath, copy);
            }
        }
    }
}

} // namespace

int RunDaemon(const DaemonOptions& options)
{
    Loop loop(options);
    return loop.Run();
}
