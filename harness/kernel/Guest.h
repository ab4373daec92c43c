// What the tests in the kernel bed's guest share: a check that they run
// there, files written into the guest's overlay, and programs started in
// their own process group.
#ifndef SPINDREL_HARNESS_KERNEL_GUEST_H
#define SPINDREL_HARNESS_KERNEL_GUEST_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// True in the bed's guest, where writing the machine's /etc is harmless.
bool InGuest();

// Writes a file of the guest, folders included; throws when it cannot.
void WriteGuestFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Runs a shell command; throws unless it exits 0.
void Shell(const std::string& command);

// Waits, polling, until the condition holds; false when it never did within
// the timeout.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A program started in a process group of its own, with its output in a
// log; the group is sent SIGTERM, then SIGKILL, when it is stopped.
class Started
{
  public:
    Started(const std::vector<std::string>& argv, const std::string& log);
    ~Started() { Stop(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // kill(2) of the program alone; 0 or -1.
    int Signal(int signal) const;
    pid_t Pid() const { return fPid; }
    // Waits for the program to end: its exit status, or -1 when a signal
    // ended it.
    int Wait();
    // Whether it has ended, without waiting.
    bool Ended();
    void Stop();

  private:
    pid_t fPid;
    int fStatus = -1; // once ended
};

#endif // SPINDREL_HARNESS_KERNEL_GUEST_H
