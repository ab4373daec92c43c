// spindrel daemon started for one test in the bed's guest, with settings of
// its own and its journal in a log, and stopped with SIGTERM when the test
// ends.
#ifndef SPINDREL_TESTS_KERNEL_DAEMON_RUN_H
#define SPINDREL_TESTS_KERNEL_DAEMON_RUN_H

#include "harness/kernel/Guest.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DaemonRun
{
  public:
    // Writes the settings, starts the daemon with them and the options
    // given, and waits until it says it has started. Its state folder is
    // its own, so that no last good copy of another test's settings runs.
    explicit DaemonRun(const std::string& settings, std::vector<std::string> options = {},
                       std::vector<std::string> launcher = {})
    {
        WriteGuestFile(kSettings, settings);
        Shell(std::string("rm -rf ") + kStateFolder);
        std::vector<std::string> argv{"env", std::string("STATE_DIRECTORY=") + kStateFolder};
        argv.insert(argv.end(), launcher.begin(), launcher.end());
        argv.insert(argv.end(), {SPINDREL_COMMAND, "daemon", "--settings", kSettings});
        argv.insert(argv.end(), options.begin(), options.end());
        WriteGuestFile(kLog, "");
        fDaemon = std::make_unique<::Started>(argv, kLog);
        fStarted = WaitUntil([this] { return Log().find(kStartedLine) != std::string::npos; },
                             std::chrono::seconds(20));
    }
    ~DaemonRun() { Stop(); }

    bool HasStarted() const { return fStarted; }
    std::string Log() const { return ReadFile(kLog); }
    int Signal(int signal) const { return fDaemon->Signal(signal); }
    pid_t Pid() const { return fDaemon->Pid(); }
    // SIGTERM, and the daemon's exit status; -1 when a signal ended it.
    int Stop()
    {
        if (fStatus)
            return *fStatus;
        fDaemon->Signal(SIGTERM);
        fStatus = fDaemon->Wait();
        return *fStatus;
    }

    // Writes new settings, reads them again with SIGHUP and waits until the
    // daemon says so.
    ::testing::AssertionResult Reload(const std::string& settings) const
    {
        const auto readings = [this] {
            size_t count = 0;
            const std::string log = Log();
            for (size_t at = 0; (at = log.find("settings read again", at)) != std::string::npos;
                 at++)
                count++;
            return count;
        };
        const size_t before = readings();
        WriteGuestFile(kSettings, settings);
        if (Signal(SIGHUP) != 0)
            return ::testing::AssertionFailure() << "no daemon to signal";
        if (!WaitUntil([&] { return readings() > before; }))
            return ::testing::AssertionFailure() << "not read again:\n" << Log();
        return ::testing::AssertionSuccess();
    }

    static constexpr const char* kSettings = "/tmp/daemon-run.settings";
    static constexpr const char* kLog = "/tmp/daemon-run.log";
    static constexpr const char* kStateFolder = "/tmp/daemon-run-state";
    static constexpr const char* kStartedLine = "spindrel: daemon: started:";

  private:
    std::unique_ptr<::Started> fDaemon;
    bool fStarted = false;
    std::optional<int> fStatus;
};

#endif // SPINDREL_TESTS_KERNEL_DAEMON_RUN_H
