/*
 * Started forks a program, and fPid tells its state: positive while the child is still to be
 * reaped, 0 once it has been. Wait, Ended and Stop each reap it and clear fPid, so later calls
 * signal no reused PID. The file and shell helpers report failure by throwing.
 */
#include "harness/kernel/Guest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

bool InGuest()
{
    // The bed's results share holds the command it runs.
    return std::filesystem::exists("/bed/command") && getpid() != 1;
}

void WriteGuestFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing brings out errors of buffered writes, and also fails if the file never opened.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + command);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is tried at least once even with a timeout
    // of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Started::Started(const std::vector<std::string>& argv, const std::string& log) : fPid(fork())
{
    if (fPid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (fPid > 0)
        return;
    // The child's PID becomes its group's number, which is what Stop signals as -fPid.
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent. Wait then returns
    // 127 for a program that could not be run.
    _exit(127);
}

int Started::Signal(int signal) const
{
    // Once ended, its PID is nobody's; 0 would be this process's group.
    if (fPid <= 0) {
        errno = ESRCH;
        return -1;
    }
    return kill(fPid, signal);
}

int Started::Wait()
{
    int status = 0;
    if (fPid <= 0)
        return fStatus;
    if (waitpid(fPid, &status, 0) != fPid)
        return -1;
    fPid = 0;
    fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return fStatus;
}

bool Started::Ended()
{
    int status = 0;
    if (fPid <= 0)
        return true;
    // WNOHANG gives 0 while the child is running, which differs from fPid.
    if (waitpid(fPid, &status, WNOHANG) != fPid)
        return false;
    fPid = 0;
    fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

void Started::Stop()
{
    if (fPid <= 0)
        return;
    kill(-fPid, SIGTERM);
    // Up to 100 polls 10 ms apart, about a second for the program to end by itself.
    for (int i = 0; i < 100 && waitpid(fPid, nullptr, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent even if the program has ended, since others in its group may remain.
    kill(-fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
    // The exit status is not kept, so Wait after Stop returns the initial -1.
    fPid = 0;
}
