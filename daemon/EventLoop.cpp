/*
 * Waits on epoll for watched descriptors and runs their handlers in rounds on one thread. Each
 * epoll entry carries a pointer to its Watch, which is how a round gets from a ready descriptor to
 * its handler. Timers and signals are non-blocking descriptors that hold a Watch of their own, so
 * they take the same path. The array of the current round is shared with the destructor of Watch,
 * which lets a handler destroy watches still to be served.
 */
#include "daemon/EventLoop.h"

#include "daemon/DeviceError.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// Must be handed the result of the system call directly, as errno is read here.
Descriptor Made(int fd, const char* step)
{
    if (fd < 0)
        FailStep(errno, step);
    return Descriptor(fd);
}

int SignalDescriptor(std::initializer_list<int> signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals)
        sigaddset(&set, signal);
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

} // namespace

EventLoop::EventLoop() : fEpoll(Made(epoll_create1(EPOLL_CLOEXEC), "cannot make the event loop")) {}

EventLoop::Watch::Watch(EventLoop& loop, int fd, std::function<void()> onReady,
                        std::function<void()> onNoMemory)
    : fLoop(loop), fFd(fd), fOnReady(std::move(onReady)), fOnNoMemory(std::move(onNoMemory))
{
    epoll_event event{};
    // Level-triggered: a handler that leaves input unread is called again in the next round.
    event.events = EPOLLIN;
    event.data.ptr = this;
    if (epoll_ctl(loop.fEpoll.Get(), EPOLL_CTL_ADD, fd, &event) != 0)
        FailStep(errno, "cannot watch a descriptor");
}

EventLoop::Watch::~Watch()
{
    // A descriptor closed before its watch has left epoll already.
    epoll_ctl(fLoop.fEpoll.Get(), EPOLL_CTL_DEL, fFd, nullptr);
    fLoop.Forget(this);
}

void EventLoop::Forget(const Watch* watch)
{
    // Run skips a null entry, and also compares against it after a bad_alloc to learn whether the
    // watch still exists.
    for (int i = 0; i < fRoundSize; i++) {
        if (fRound[i].data.ptr == watch)
            fRound[i].data.ptr = nullptr;
    }
}

int EventLoop::Run(const std::function<void()>& afterRound)
{
    while (!fStopped) {
        const int ready = epoll_wait(fEpoll.Get(), fRound, static_cast<int>(std::size(fRound)), -1);
        // An interrupted wait is no round: afterRound does not run for it.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            FailStep(errno, "the event loop failed");
        fRoundSize = ready;
        // Two passes over the same round: the watches marked ServeFirst, then the rest.
        for (const bool first : {true, false}) {
            for (int i = 0; i < ready && !fStopped; i++) {
                Watch* watch = static_cast<Watch*>(fRound[i].data.ptr);
                if (watch == nullptr || watch->fFirst != first)
                    continue;
                try {
                    watch->fOnReady();
                } catch (const std::bad_alloc&) {
                    // Unless the handler destroyed its watch on the way out.
                    if (fRound[i].data.ptr == watch)
                        watch->fOnNoMemory();
                }
            }
        }
        fRoundSize = 0;
        // Runs also after the round in which Stop was called; only the handlers left in that round
        // are skipped.
        afterRound();
    }
    return fStatus;
}

void EventLoop::Stop(int status)
{
    fStopped = true;
    fStatus = status;
}

EventLoop::Timer::Timer(EventLoop& loop, std::function<void()> onDue,
                        std::function<void()> onNoMemory)
    : fTimer(
          Made(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC), "cannot make a timer")),
      fOnDue(std::move(onDue)),
      fWatch(
          loop, fTimer.Get(), [this] { Expired(); }, std::move(onNoMemory))
{
}

void EventLoop::Timer::Set(Microseconds first, Microseconds period)
{
    // 1500000 us becomes 1 s and 500000000 ns.
    const auto spec = [](Microseconds us) {
        return timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
    };
    const itimerspec when{spec(period), spec(first)};
    if (timerfd_settime(fTimer.Get(), first == 0 ? 0 : TFD_TIMER_ABSTIME, &when, nullptr) != 0)
        FailStep(errno, "cannot set a timer");
}

void EventLoop::Timer::At(Microseconds when)
{
    // 0 would disarm it: a time that has passed is due at once.
    Set(when > 0 ? when : 1, 0);
}

void EventLoop::Timer::Every(Microseconds period)
{
    // The first expiry is absolute, one period from now; the kernel repeats it from there.
    Set(MonotonicNow() + period, period);
}

void EventLoop::Timer::Stop()
{
    Set(0, 0);
}

void EventLoop::Timer::Expired()
{
    uint64_t expirations;
    // The read also clears the expiry, and however many periods have passed, onDue runs once.
    if (read(fTimer.Get(), &expirations, sizeof expirations) < 0)
        return; // set again since it fired: not due
    fOnDue();
}

EventLoop::Signals::Signals(EventLoop& loop, std::initializer_list<int> signals,
                            std::function<void(int)> onSignal, std::function<void()> onNoMemory)
    : fSignals(Made(SignalDescriptor(signals), "cannot take signals")),
      fOnSignal(std::move(onSignal)),
      fWatch(
          loop, fSignals.Get(), [this] { Read(); }, std::move(onNoMemory))
{
}

void EventLoop::Signals::Read()
{
    signalfd_siginfo info;
    // Takes every queued signal; the non-blocking read fails once none is left, which ends the
    // loop.
    while (read(fSignals.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        fOnSignal(static_cast<int>(info.ssi_signo));
}
