// The daemon's event loop, on epoll, and nothing of what it serves: each
// watched descriptor comes with its own handler and is watched while its
// Watch lives, as sd-event's sources are. Timers and signals are
// descriptors of their own (timerfd, signalfd). One thread; handlers run one
// at a time, and may make or destroy any watch, their own included.
#ifndef SPINDREL_DAEMON_EVENT_LOOP_H
#define SPINDREL_DAEMON_EVENT_LOOP_H

#include "daemon/Descriptor.h"
#include "evdev/EventPump.h"

#include <sys/epoll.h>

#include <functional>
#include <initializer_list>

class EventLoop
{
  public:
    // Throws DeviceError when the kernel refuses an epoll instance.
    EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // A descriptor watched for input, owned or not. onReady runs each time
    // it is readable, has hung up or failed; onNoMemory, when onReady threw
    // std::bad_alloc. From the Watch's destruction on, neither runs again,
    // not even for what the current round already found.
    class Watch
    {
      public:
        // Throws DeviceError when the descriptor cannot be watched.
        Watch(EventLoop& loop, int fd, std::function<void()> onReady,
              std::function<void()> onNoMemory);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // Served before the other watches ready in the same round: what it
        // reads came first (a keyboard's modifiers, before the wheel frame
        // that follows them).
        void ServeFirst() { fFirst = true; }

      private:
        friend class EventLoop;
        EventLoop& fLoop;
        int fFd;
        std::function<void()> fOnReady, fOnNoMemory;
        bool fFirst = false;
    };

    // A timer on CLOCK_MONOTONIC: onDue runs when it is due.
    class Timer
    {
      public:
        // Throws DeviceError when no timer can be made.
        Timer(EventLoop& loop, std::function<void()> onDue, std::function<void()> onNoMemory);
        // Due once, at a time of MonotonicNow()'s clock (at once when it has
        // passed), or every period from now on; each call replaces the last.
        void At(Microseconds when);
        void Every(Microseconds period);
        void Stop();

      private:
        void Set(Microseconds first, Microseconds period);
        void Expired();

        Descriptor fTimer;
        std::function<void()> fOnDue;
        Watch fWatch;
    };

    // Signals taken as events: blocked, and read from a signalfd.
    class Signals
    {
      public:
        // The signals must be blocked already, for the whole process.
        // Throws DeviceError when no signalfd can be made.
        Signals(EventLoop& loop, std::initializer_list<int> signals,
                std::function<void(int signal)> onSignal, std::function<void()> onNoMemory);

      private:
        void Read();

        Descriptor fSignals;
        std::function<void(int)> fOnSignal;
        Watch fWatch;
    };

    // Runs rounds of the ready watches' handlers until Stop, and afterRound
    // after each round; returns Stop's status. Throws DeviceError when epoll
    // fails, and what afterRound throws.
    int Run(const std::function<void()>& afterRound);
    // The loop stops after the handler that calls this.
    void Stop(int status);

  private:
    void Forget(const Watch* watch);

    Descriptor fEpoll;
    bool fStopped = false;
    int fStatus = 0;
    // The round being run: a destroyed watch is wiped from what is left.
    epoll_event fRound[64];
    int fRoundSize = 0;
};

#endif // SPINDREL_DAEMON_EVENT_LOOP_H
