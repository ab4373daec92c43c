#include "daemon/Daemon.h"

#include "daemon/EventLoop.h"
#include "daemon/GrabbedMouse.h"
#include "daemon/KernelModifiers.h"
#include "daemon/Placement.h"
#include "daemon/UdevFacts.h"
#include "linuxsettings/LinuxSettings.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <libudev.h>
#include <signal.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

namespace {

// udev's events wait here while the loop is busy; a resume brings many.
const int kMonitorBuffer = 4 * 1024 * 1024;

const std::initializer_list<int> kSignals = {SIGHUP, SIGTERM, SIGINT};

int MaskSignals(int how)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals)
        sigaddset(&set, signal);
    return pthread_sigmask(how, &set, nullptr);
}

struct UdevUnref
{
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevUnref>;

// Out of memory, told with none: the line is written as it stands.
void SayOutOfMemoryBare()
{
    static const char kLine[] = "spindrel: daemon: out of memory\n";
    const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    static_cast<void>(written);
}

// A device's life in the daemon: the one state the journal's words, the
// retries and spindrel devices come from.
enum class Life
{
    Left,     // left alone, for the reason its outcome gives
    Waiting,  // a mouse another program holds: taken when it lets go
    Retrying, // taking it failed: tried again on the timer
    Grabbed,  // a mouse, or a wheel of one, read into its copy
    Watched   // a keyboard: its modifier keys and lock LEDs
};

// A device as the daemon keeps it, by its syspath.
struct Tracked
{
    DeviceFacts facts;
    const DeviceBlock* block = nullptr; // the settings' block for it, or null: the top level
    Decision decision;                  // what the rule says
    Decision outcome;                   // what became of it: for spindrel devices
    std::unique_ptr<GrabbedMouse> mouse;
    Descriptor watched;                     // a keyboard's descriptor
    std::unique_ptr<EventLoop::Watch> keys; // its modifiers' events, where the kernel masks them
    Life life = Life::Left;
    uint64_t generation = 0; // of the settings it runs: fGeneration when placed or rebound
    std::string told;        // the failure last told, so that a retry tells only a new one
};

class Daemon
{
  public:
    explicit Daemon(const DaemonOptions& options) : fOptions(options), fSettings(*options.settings)
    {
    }
    ~Daemon()
    {
        // Every copy goes, its buttons released and its mouse ungrabbed.
        fDevices.clear();
        fRetired.clear();
        if (fLock.Valid())
            fOptions.folder.RemoveState();
    }

    int Run();

  private:
    bool Start();
    // Every input device udev knows now: new ones are considered, those gone
    // are forgotten. Throws DeviceError when udev cannot list them.
    void List();
    // List after the start: a failure is told once and tried again.
    void Relist();
    std::optional<DeviceFacts> Read(const std::string& syspath);
    // Places every device again with the new ones (the daemon's own copies
    // left out), and does what the placing says: takes the new, lets go
    // and takes again those decided otherwise, rebinds the rest to their
    // block where it changed or the settings were read again since. Throws
    // std::bad_alloc when memory runs out on the way: what is left is done
    // by the next placing.
    void Place(std::vector<DeviceFacts> fresh);
    // Takes a device as placed.
    void Consider(const DeviceFacts& facts, const Placed& placed);
    const HostRecord& RecordOf(const Tracked& device) const;
    // Grabs, watches or leaves the device, as decided, and tells it; these
    // return false for a device gone meanwhile, which is not kept.
    bool Apply(Tracked& device);
    bool Take(Tracked& device);
    bool Watch(Tracked& device);
    // Forgets the device, telling why when why is not null, and returns its
    // grabbed mouse, if any, with its copy still there: for LetGo.
    [[nodiscard]] std::unique_ptr<GrabbedMouse> Forget(const std::string& syspath, const char* why);
    // Writes the record, then lets the mouse go: released on its copy and
    // ungrabbed at once, its copy destroyed a while later
    // (kRetiredCopyMilliseconds). Whoever sees the copy gone reads what
    // became of the mouse.
    void LetGo(std::unique_ptr<GrabbedMouse> mouse);
    // Forgets a device gone, telling what it no longer is.
    void Unplugged(const std::string& syspath);
    // What a watched keyboard's descriptor brings.
    void OnKeys(const std::string& syspath, int fd);
    bool IsCopy(const DeviceFacts& facts) const;
    // Whether the input device (its sysname, "input7", or its syspath) is
    // one of the daemon's copies.
    bool IsCopyInput(const std::string& input) const;
    void OnMouseFailed(const std::string& syspath, const DeviceError& error);
    void OnMouseNoMemory(const std::string& syspath);
    void OnCopyMade(const std::string& syspath);
    void OnUdev();
    void OnSignal(int signal);
    // Place after settings read again; memory that runs out is told as the
    // step, and left to the timer.
    void PlaceAfterReload();
    // Tells each block of the settings that names no device the daemon
    // knows, with the closest name or ids of those it knows: a name that
    // misses by a word runs the top level, silently otherwise.
    void NoteBlocksThatNameNothing();
    void SayNoMemoryReloading();
    // Writes the verdict of the last reload unless it is written already.
    void WriteDueVerdict();
    // Tells systemd, when it runs the daemon, READY=1, STATUS=...
    void Notify(const std::string& state);
    void OnRetryWords();
    void NoMemory(const std::string& what);
    void Say(const Tracked& device, const std::string& what);
    void Leave(Tracked& device, const std::string& why);
    // Writes what became of each device for spindrel devices, after a change.
    void Publish();
    void SayStarted();

    const DaemonOptions& fOptions;
    DaemonSettings& fSettings;
    uint64_t fReloads = 0;    // answered
    ReloadVerdict fVerdict;   // of the last reload
    bool fVerdictDue = false; // not written yet
    uint64_t fGeneration = 0; // the settings that run: one more at each reload that applied
    Descriptor fLock;
    DaemonProcess fProcess;
    std::unique_ptr<EventLoop> fLoop;
    std::unique_ptr<EventLoop::Signals> fSignals;
    std::unique_ptr<EventLoop::Timer> fRetry;
    // Copies of mice let go, destroyed a while after their last frame.
    std::vector<std::unique_ptr<MouseCopy>> fRetired;
    std::unique_ptr<EventLoop::Timer> fRetire;
    std::unique_ptr<EventLoop::Watch> fMonitorWatch;
    KernelModifiers fModifiers;
    UdevPointer<udev> fUdev;
    UdevPointer<udev_monitor> fMonitor;
    std::map<std::string, Tracked> fDevices;
    // Devices whose facts could not be read, and what was told of each.
    std::map<std::string, std::string> fUnread;
    std::set<std::string> fNamed; // the --device and --exclude that named a device
    bool fRelist = false;         // udev's reports were lost: list the devices again
    bool fListFailed = false;     // said once
    // The device being considered, for a word when memory runs out.
    std::string fConcerned;
    bool fChanged = true;      // what spindrel devices shows, written at the start
    bool fStateFailed = false; // said once
};

void Daemon::Say(const Tracked& device, const std::string& what)
{
    fOptions.say(DeviceLabel(device.facts) + ": " + what);
}

bool Daemon::Start()
{
    fLock = fOptions.folder.TakeLock();
    if (!fLock.Valid()) {
        fOptions.say("another spindrel daemon is running (it holds " +
                     Printable(fOptions.folder.LockPath()) + ")");
        return false;
    }
    // What a daemon killed before it could remove it is no record of this
    // one.
    fOptions.folder.RemoveState();
    fProcess = ThisProcess();
    fLoop = std::make_unique<EventLoop>();
    fSignals = std::make_unique<EventLoop::Signals>(
        *fLoop, kSignals, [this](int signal) { OnSignal(signal); },
        [this] { NoMemory("while reading the settings again"); });
    fRetry = std::make_unique<EventLoop::Timer>(
        *fLoop, [this] { OnRetryWords(); }, [this] { NoMemory("while trying again"); });
    fRetry->Every(Microseconds{kRetrySeconds} * 1000000);
    fRetire = std::make_unique<EventLoop::Timer>(
        *fLoop, [this] { fRetired.clear(); }, [this] { NoMemory("while removing copies"); });

    // The monitor first, then the list: a device plugged in between is in
    // one or the other.
    errno = 0;
    fUdev.reset(udev_new());
    if (fUdev)
        fMonitor.reset(udev_monitor_new_from_netlink(fUdev.get(), "udev"));
    if (!fMonitor)
        FailStep(errno != 0 ? errno : ENOMEM, "cannot listen to udev");
    if (const int error =
            udev_monitor_filter_add_match_subsystem_devtype(fMonitor.get(), "input", nullptr);
        error < 0)
        FailStep(-error, "cannot listen to udev");
    if (const int error = udev_monitor_enable_receiving(fMonitor.get()); error < 0)
        FailStep(-error, "cannot listen to udev");
    udev_monitor_set_receive_buffer_size(fMonitor.get(), kMonitorBuffer);
    fMonitorWatch = std::make_unique<EventLoop::Watch>(
        *fLoop, udev_monitor_get_fd(fMonitor.get()), [this] { OnUdev(); },
        [this] { NoMemory("while reading udev's reports"); });
    List();
    NoteBlocksThatNameNothing();
    return true;
}

int Daemon::Run()
{
    try {
        if (!Start())
            return 1;
        Publish();
        const std::string ready = "READY=1\nSTATUS=" + fSettings.Status();
        SayStarted();
        Notify(ready);
    } catch (const std::bad_alloc&) {
        fOptions.say("out of memory while starting: nothing is taken");
        return 1;
    } catch (const DeviceError& error) {
        fOptions.say(error.Text());
        return 1;
    }
    for (;;) {
        try {
            return fLoop->Run([this] {
                WriteDueVerdict();
                Publish();
            });
        } catch (const DeviceError& error) {
            fOptions.say(error.Text());
            return 1;
        } catch (const std::bad_alloc&) {
            // Between handlers, while publishing: told, and on.
            NoMemory("while writing what became of each device");
        }
    }
}

void Daemon::NoMemory(const std::string& what)
{
    // Told in as few allocations as may be; the timer lists the devices
    // again, and takes those not taken.
    fRelist = true;
    try {
        const std::string concerned = std::move(fConcerned);
        fConcerned.clear();
        fOptions.say(concerned.empty() ? "out of memory " + what + "; " + RetryWords()
                                       : concerned + ": leave: out of memory; " + RetryWords());
    } catch (const std::bad_alloc&) {
        SayOutOfMemoryBare();
    }
}

void Daemon::Relist()
{
    try {
        List();
        fListFailed = false;
    } catch (const DeviceError& error) {
        if (!fListFailed)
            fOptions.say(error.Text() + "; " + RetryWords());
        fListFailed = true;
        fRelist = true;
    }
}

void Daemon::List()
{
    const std::vector<std::string> syspaths = ListInputDevices();
    const std::set<std::string> present(syspaths.begin(), syspaths.end());
    for (auto it = fDevices.begin(); it != fDevices.end();) {
        const std::string syspath = (it++)->first;
        if (present.count(syspath) == 0)
            LetGo(Forget(syspath, "gone"));
    }
    std::vector<DeviceFacts> found;
    for (const std::string& syspath : syspaths) {
        if (fDevices.count(syspath) == 0) {
            if (std::optional<DeviceFacts> facts = Read(syspath))
                found.push_back(std::move(*facts));
        }
    }
    Place(std::move(found));
    fRelist = false;
}

// The device's facts, read again; nothing for a device gone or not an event
// node. One that cannot be read is told once, and tried again.
std::optional<DeviceFacts> Daemon::Read(const std::string& syspath)
{
    // Memory that runs out while it is read is told of its node when it is
    // an event node, the only kind the daemon takes, and none of its own
    // copies; of the step otherwise.
    const size_t leaf = syspath.rfind('/');
    const bool eventNode = leaf != std::string::npos && syspath.compare(leaf + 1, 5, "event") == 0;
    if (eventNode && IsCopyInput(syspath.substr(0, leaf)))
        return std::nullopt;
    fConcerned = eventNode ? "/dev/input/" + Printable(syspath.substr(leaf + 1)) : "";
    try {
        std::optional<DeviceFacts> facts = FactsAt(fUdev.get(), syspath);
        fUnread.erase(syspath);
        fConcerned.clear();
        return facts;
    } catch (const DeviceError& error) {
        fConcerned.clear();
        if (error.Gone()) {
            fUnread.erase(syspath);
            return std::nullopt;
        }
        std::string& told = fUnread[syspath];
        if (told != error.Text())
            fOptions.say(error.Text() + "; " + RetryWords());
        told = error.Text();
        return std::nullopt;
    }
}

bool Daemon::IsCopy(const DeviceFacts& facts) const
{
    return IsCopyInput(facts.input);
}

bool Daemon::IsCopyInput(const std::string& input) const
{
    // The input device's sysname, or its syspath, which ends in it.
    const std::string name = input.substr(input.rfind('/') + 1);
    return std::any_of(fDevices.begin(), fDevices.end(), [&name](const auto& known) {
        return known.second.mouse != nullptr && known.second.mouse->CopyInput() == name;
    });
}

const HostRecord& Daemon::RecordOf(const Tracked& device) const
{
    return device.block != nullptr ? device.block->Record() : fSettings.Current().TopLevel();
}

void Daemon::Place(std::vector<DeviceFacts> fresh)
{
    // The daemon's own copies are no devices of its.
    fresh.erase(std::remove_if(fresh.begin(), fresh.end(),
                               [this](const DeviceFacts& facts) { return IsCopy(facts); }),
                fresh.end());
    std::vector<std::string> syspaths;
    std::vector<KnownDevice> known;
    for (const auto& [syspath, device] : fDevices) {
        syspaths.push_back(syspath);
        known.push_back({&device.facts, Placed{device.block, device.decision},
                         device.generation != fGeneration});
    }
    for (const DeviceFacts& facts : fresh)
        known.push_back({&facts, std::nullopt});
    const std::vector<PlacingStep> plan =
        PlanPlacing(known, fOptions.choices, fSettings.Current(),
                    [this](const DeviceBlock* block) { return fSettings.BlockText(block); });
    for (const PlacingStep& step : plan) {
        if (step.device >= syspaths.size()) {
            Consider(fresh[step.device - syspaths.size()], step.placed);
            continue;
        }
        const std::string& syspath = syspaths[step.device];
        const auto found = fDevices.find(syspath);
        if (found == fDevices.end())
            continue;
        Tracked& device = found->second;
        if (step.move == Move::Again) {
            // Let go, or taken: as if plugged in now.
            const DeviceFacts facts = device.facts;
            std::unique_ptr<GrabbedMouse> old = Forget(syspath, nullptr);
            // Taken again, it must be let go first, for the grab.
            if (step.placed.decision.role == Role::Grab)
                old.reset();
            Consider(facts, step.placed);
            LetGo(std::move(old));
        } else if (step.move == Move::Rebind) {
            device.block = step.placed.block;
            if (device.mouse)
                device.mouse->Rebind(RecordOf(device));
            device.generation = fGeneration;
        }
    }
}

void Daemon::Consider(const DeviceFacts& facts, const Placed& placed)
{
    fConcerned = DeviceLabel(facts);
    for (const std::vector<std::string>* named :
         {&fOptions.choices.take, &fOptions.choices.exclude}) {
        for (const std::string& one : *named) {
            if (Names(facts, one))
                fNamed.insert(one);
        }
    }
    Tracked device;
    device.facts = facts;
    device.block = placed.block;
    device.decision = placed.decision;
    device.outcome = device.decision;
    device.generation = fGeneration;
    // Kept only once taken, so that memory that runs out on the way leaves
    // it to the next listing.
    Tracked& kept = fDevices[facts.syspath] = std::move(device);
    bool gone = false;
    try {
        gone = !Apply(kept);
    } catch (...) {
        fDevices.erase(facts.syspath);
        throw;
    }
    if (gone) {
        fDevices.erase(facts.syspath);
        return;
    }
    fChanged = true;
    fConcerned.clear();
}

bool Daemon::Apply(Tracked& device)
{
    if (device.decision.role == Role::Grab)
        return Take(device);
    if (device.decision.role == Role::Watch && !Watch(device))
        return false;
    Say(device, std::string(RoleName(device.outcome.role)) + ": " + device.outcome.reason);
    return true;
}

bool Daemon::Take(Tracked& device)
{
    const std::string syspath = device.facts.syspath;
    try {
        device.mouse = std::make_unique<GrabbedMouse>(
            *fLoop, device.facts, RecordOf(device), fModifiers,
            GrabbedMouse::Handlers{
                [this, syspath](const DeviceError& error) { OnMouseFailed(syspath, error); },
                [this, syspath] { OnMouseNoMemory(syspath); },
                [this, syspath] { OnCopyMade(syspath); }});
    } catch (const DeviceError& error) {
        if (error.Gone())
            return false;
        const bool held = error.error == EBUSY;
        const std::string why = held ? "another program holds it; tried again when udev reports "
                                       "it, and every " +
                                           std::to_string(kRetrySeconds) + " s"
                                     : error.Text() + "; " + RetryWords();
        device.life = held ? Life::Waiting : Life::Retrying;
        device.outcome = {Role::Leave, why};
        fChanged = true;
        if (device.told != why)
            Say(device, "leave: " + why);
        device.told = why;
        return true;
    }
    GrabbedMouse& mouse = *device.mouse;
    if (device.life == Life::Waiting)
        Say(device, "grab, now that the other program let it go: " + device.decision.reason);
    else
        Say(device, "grab: " + device.decision.reason);
    if (mouse.CopyName() != device.facts.name) {
        Say(device, device.facts.name.empty()
                        ? "it has no name, which a copy must have: its copy is named " +
                              Quoted(mouse.CopyName())
                        : "its name is longer than the " + std::to_string(kMaxCopyName) +
                              " bytes a copy's may be: its copy is named " +
                              Quoted(mouse.CopyName()));
    }
    device.life = Life::Grabbed;
    device.told.clear();
    device.outcome = device.decision;
    fChanged = true;
    if (device.facts.modifiers)
        fModifiers.Add(mouse.SourceFd());
    return true;
}

void Daemon::Leave(Tracked& device, const std::string& why)
{
    Say(device, "leave: " + why);
    device.outcome = {Role::Leave, why};
    device.life = Life::Left;
    fChanged = true;
}

bool Daemon::Watch(Tracked& device)
{
    Descriptor watched(open(device.facts.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!watched.Valid()) {
        if (errno == ENOENT || errno == ENODEV)
            return false;
        if (errno == ENOMEM)
            throw std::bad_alloc();
        device.outcome = {Role::Leave, std::string("cannot open it: ") + std::strerror(errno)};
        return true;
    }
    // Its modifier keys and lock LEDs come as events, read as they come.
    if (fModifiers.Watch(watched.Get())) {
        const int fd = watched.Get();
        try {
            const std::string syspath = device.facts.syspath;
            device.keys = std::make_unique<EventLoop::Watch>(
                *fLoop, fd, [this, syspath, fd] { OnKeys(syspath, fd); },
                [this] { NoMemory("while reading a keyboard's modifiers"); });
        } catch (const DeviceError&) {
            // Not watchable: asked at each wheel frame instead, as a kernel
            // that cannot mask is.
            fModifiers.Remove(fd);
            fModifiers.Add(fd);
        } catch (...) {
            // The descriptor closes on the way out: nothing may ask it.
            fModifiers.Remove(fd);
            throw;
        }
        if (device.keys)
            device.keys->ServeFirst();
    }
    device.watched = std::move(watched);
    device.life = Life::Watched;
    return true;
}

void Daemon::OnKeys(const std::string& syspath, int fd)
{
    if (fModifiers.Read(fd) == 0)
        return;
    // Gone, or failing: udev tells the rest; it is asked no more.
    fModifiers.Remove(fd);
    if (const auto found = fDevices.find(syspath); found != fDevices.end())
        found->second.keys.reset();
}

void Daemon::Unplugged(const std::string& syspath)
{
    const auto found = fDevices.find(syspath);
    if (found == fDevices.end())
        return;
    // Only a grabbed mouse has a copy; a keyboard was watched.
    const Life was = found->second.life;
    const char* why = was == Life::Grabbed   ? "unplugged: its copy is gone"
                      : was == Life::Watched ? "unplugged: no longer watched"
                                             : nullptr;
    LetGo(Forget(syspath, why));
}

std::unique_ptr<GrabbedMouse> Daemon::Forget(const std::string& syspath, const char* why)
{
    const auto found = fDevices.find(syspath);
    if (found == fDevices.end())
        return nullptr;
    Tracked& device = found->second;
    std::unique_ptr<GrabbedMouse> mouse = std::move(device.mouse);
    if (mouse)
        fModifiers.Remove(mouse->SourceFd());
    if (device.watched.Valid())
        fModifiers.Remove(device.watched.Get());
    if (why != nullptr && device.outcome.role != Role::Leave)
        Say(device, why);
    fDevices.erase(found);
    fChanged = true;
    return mouse;
}

void Daemon::LetGo(std::unique_ptr<GrabbedMouse> mouse)
{
    if (!mouse)
        return;
    Publish();
    std::unique_ptr<MouseCopy> copy = mouse->Retire();
    mouse.reset();
    // The copy goes a while later, its last frame read, off the path of a
    // reload and of the frames; at once when memory cannot hold it.
    try {
        fRetired.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return;
    }
    fRetire->At(MonotonicNow() + Microseconds{kRetiredCopyMilliseconds} * 1000);
}

void Daemon::OnMouseFailed(const std::string& syspath, const DeviceError& error)
{
    const auto found = fDevices.find(syspath);
    if (found == fDevices.end())
        return;
    if (error.Gone()) {
        Unplugged(syspath);
        return;
    }
    const DeviceFacts facts = found->second.facts;
    if (error.error == EBUSY) {
        // Another program took it before a held button let the grab come:
        // considered again, it is tried again with the others it holds.
        std::unique_ptr<GrabbedMouse> old =
            Forget(syspath, "another program took it before it was grabbed");
        Place({facts});
        LetGo(std::move(old));
        return;
    }
    LetGo(Forget(syspath, ("left: " + error.Text() + "; " + RetryWords()).c_str()));
    fRelist = true;
}

void Daemon::OnMouseNoMemory(const std::string& syspath)
{
    const auto found = fDevices.find(syspath);
    if (found != fDevices.end()) {
        Tracked& device = found->second;
        // The copy goes with its buttons released; the device is taken
        // again on the timer.
        if (device.mouse)
            fModifiers.Remove(device.mouse->SourceFd());
        device.mouse.reset();
        Leave(device, "out of memory; " + RetryWords());
        device.life = Life::Retrying;
    }
}

void Daemon::OnCopyMade(const std::string& syspath)
{
    const auto found = fDevices.find(syspath);
    if (found == fDevices.end())
        return;
    Say(found->second,
        "a new copy, " +
            std::string(RecordOf(found->second).wheel.highResolution ? "with high resolution"
                                                                     : "without high resolution") +
            ", as the settings read again say");
    fChanged = true;
}

void Daemon::OnUdev()
{
    for (;;) {
        errno = 0;
        UdevPointer<udev_device> device(udev_monitor_receive_device(fMonitor.get()));
        if (!device) {
            // The socket overflowed (as after a resume): what was missed is
            // only in a new list.
            if (errno == ENOBUFS)
                Relist();
            else if (errno == ENOMEM)
                throw std::bad_alloc();
            return;
        }
        const char* action = udev_device_get_action(device.get());
        const char* syspath = udev_device_get_syspath(device.get());
        if (action == nullptr || syspath == nullptr)
            continue;
        if (std::strcmp(action, "remove") == 0) {
            Unplugged(syspath);
            continue;
        }
        const auto known = fDevices.find(syspath);
        if (known == fDevices.end()) {
            if (std::optional<DeviceFacts> facts = Read(syspath))
                Place({std::move(*facts)});
        } else if (known->second.life == Life::Waiting && !Take(known->second)) {
            fDevices.erase(known);
        }
    }
}

void Daemon::OnRetryWords()
{
    if (fRelist || !fUnread.empty())
        Relist();
    std::vector<std::string> again;
    for (const auto& [syspath, device] : fDevices) {
        if (device.life == Life::Waiting || device.life == Life::Retrying)
            again.push_back(syspath);
    }
    for (const std::string& syspath : again) {
        const auto found = fDevices.find(syspath);
        if (found != fDevices.end() && !Take(found->second))
            fDevices.erase(found);
    }
}

void Daemon::OnSignal(int signal)
{
    if (signal != SIGHUP) {
        Notify("STOPPING=1");
        fLoop->Stop(0);
        return;
    }
    // The verdict is due whatever happens on the way: the end of the round
    // writes it if this cannot.
    fVerdict.number = ++fReloads;
    fVerdict.applied = false;
    fVerdictDue = true;
    try {
        fVerdict.told.clear();
        fVerdict.applied = fSettings.Reload(&fVerdict.told);
    } catch (const std::bad_alloc&) {
        // The new settings run only once they are read whole.
        SayNoMemoryReloading();
    }
    if (fVerdict.applied) {
        fGeneration++;
        PlaceAfterReload();
        NoteBlocksThatNameNothing();
    }
    fChanged = true;
    Notify("STATUS=" + fSettings.Status());
    WriteDueVerdict();
}

void Daemon::NoteBlocksThatNameNothing()
{
    std::vector<const DeviceFacts*> devices;
    for (const auto& [syspath, device] : fDevices)
        devices.push_back(&device.facts);
    for (const std::string& line :
         BlocksThatNameNothing(fSettings.Current(), devices, [this](const DeviceBlock* block) {
             return fSettings.BlockText(block);
         }))
        fOptions.say(line);
}

void Daemon::SayNoMemoryReloading()
{
    static const char kTold[] = "out of memory while reading the settings again; the running "
                                "settings stay";
    try {
        fVerdict.told = kTold;
        fOptions.say(kTold);
    } catch (const std::bad_alloc&) {
        SayOutOfMemoryBare();
    }
}

void Daemon::WriteDueVerdict()
{
    if (!fVerdictDue)
        return;
    try {
        fOptions.folder.WriteVerdict(fVerdict);
    } catch (const DeviceError& error) {
        fOptions.say(error.Text() + "; spindrel reload cannot tell whether the settings run");
    }
    fVerdictDue = false;
}

void Daemon::PlaceAfterReload()
{
    try {
        Place({});
    } catch (const std::bad_alloc&) {
        // The devices not yet placed are stale: the timer places them
        // until it holds, and the verdict is written still.
        fConcerned.clear();
        NoMemory("while placing the devices under the settings read again");
    }
}

void Daemon::Notify(const std::string& state)
{
    // Outside systemd there is nobody to tell; a notice that cannot be
    // sent leaves systemd to its own timeout.
    sd_notify(0, state.c_str());
}

void Daemon::SayStarted()
{
    // A typo in an option would go unseen: the device it was for is taken.
    const std::pair<const char*, const std::vector<std::string>*> options[] = {
        {"--device", &fOptions.choices.take}, {"--exclude", &fOptions.choices.exclude}};
    for (const auto& [option, named] : options) {
        for (const std::string& one : *named) {
            if (fNamed.count(one) == 0)
                fOptions.say(std::string(option) + " " + Quoted(one) +
                             " names no input device plugged in now (" + kWaysToNameADevice + ")");
        }
    }
    // A mouse's wheel on a node of its own is a node grabbed, no mouse.
    size_t mice = 0, nodes = 0, watched = 0;
    for (const auto& [syspath, device] : fDevices) {
        const bool grabbed = device.life == Life::Grabbed;
        nodes += grabbed;
        mice += grabbed && GrabsAsMouse(device.facts, fOptions.choices);
        watched += device.life == Life::Watched;
    }
    const std::string onNodes = nodes == mice ? "" : " on " + std::to_string(nodes) + " nodes";
    fOptions.say("started: " + std::to_string(mice) + (mice == 1 ? " mouse" : " mice") +
                 " grabbed" + onNodes + ", " + std::to_string(watched) +
                 (watched == 1 ? " keyboard" : " keyboards") +
                 " watched; devices plugged in later are taken as they come (spindrel devices "
                 "tells what became of each)");
}

void Daemon::Publish()
{
    if (!fChanged)
        return;
    DaemonState state;
    state.process = fProcess;
    state.settings = fSettings.InUse();
    for (const auto& [syspath, device] : fDevices) {
        const bool taken = device.decision.role == Role::Grab;
        state.devices.push_back({device.facts.node, device.facts.name, IdsText(device.facts),
                                 IdLink(device.facts), device.outcome,
                                 taken ? fSettings.BlockText(device.block) : ""});
        if (device.mouse) {
            state.devices.push_back({device.mouse->CopyNode(),
                                     device.mouse->CopyName(),
                                     IdsText(device.facts),
                                     "",
                                     {Role::Leave, kCopyReason + Printable(device.facts.node)},
                                     ""});
        }
    }
    try {
        fOptions.folder.WriteState(state);
        fStateFailed = false;
    } catch (const DeviceError& error) {
        if (!fStateFailed)
            fOptions.say(error.Text() + "; spindrel devices cannot tell what the daemon does");
        fStateFailed = true;
    }
    fChanged = false;
}

} // namespace

std::string RetryWords()
{
    return "tried again every " + std::to_string(kRetrySeconds) + " s";
}

int BlockDaemonSignals()
{
    return MaskSignals(SIG_BLOCK);
}

int UnblockDaemonSignals()
{
    return MaskSignals(SIG_UNBLOCK);
}

int RunDaemon(const DaemonOptions& options)
{
    Daemon daemon(options);
    return daemon.Run();
}
