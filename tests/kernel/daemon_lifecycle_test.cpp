// spindrel daemon's start and end on Debian's kernel: its lock, which no
// other user can hold, and signals at any moment after it is started.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/RunCommand.h"
#include "kernel/DaemonRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

const char kFolder[] = "/run/spindrel";
const char kLock[] = "/run/spindrel/lock";
const uid_t kNobody = 65534;
const HidIdentity kMouse{"Spindrel Lifecycle Mouse", BUS_USB, 0x1d50, 0x61e0, 1};

// A child process as the user nobody, holding a shared lock on path from
// before the daemon starts, as any local user could have on a lock of mode
// 0644; it lets go when killed.
class LockHolder
{
  public:
    explicit LockHolder(const std::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("pipe");
        fPid = fork();
        if (fPid == 0) {
            close(ready[0]);
            const int fd = setresgid(kNobody, kNobody, kNobody) == 0 &&
                                   setresuid(kNobody, kNobody, kNobody) == 0
                               ? open(path.c_str(), O_RDONLY | O_CLOEXEC)
                               : -1;
            const char held = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char answer = 'n';
        fHeld = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LockHolder()
    {
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    bool Held() const { return fHeld; }

  private:
    pid_t fPid;
    bool fHeld;
};

// A command line run with these variables set.
std::vector<std::string> Launched(std::vector<std::string> variables,
                                  const std::vector<std::string>& argv)
{
    variables.insert(variables.begin(), "env");
    variables.insert(variables.end(), argv.begin(), argv.end());
    return variables;
}

// A command run as the user nobody: what it prints, and its status.
CommandResult AsNobody(const std::string& command)
{
    return RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups " + command + " 2>&1");
}

TEST(DaemonLifecycle, NoOtherUserCanHoldTheLockAndAnyUserCanTellTheDaemonRuns)
{
    UhidDevice mouse(kMouse, MouseDescriptor({3, true, false}));
    ASSERT_NE(WaitForNode(kMouse.name, Origin::Uhid), "");
    // A lock an older daemon left, as any user could open it.
    std::filesystem::create_directories(kFolder);
    WriteGuestFile(kLock, "");
    ASSERT_EQ(chmod(kLock, 0644), 0);
    LockHolder holder(kLock);
    ASSERT_TRUE(holder.Held());

    DaemonRun daemon("");
    ASSERT_TRUE(daemon.HasStarted()) << daemon.Log();
    struct stat lock
    {
    }, folder{};
    ASSERT_EQ(stat(kLock, &lock), 0);
    ASSERT_EQ(stat(kFolder, &folder), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0755u);
    const LockHolder late(kLock);
    EXPECT_FALSE(late.Held()) << "nobody cannot open the daemon's lock";

    const CommandResult told = AsNobody(std::string(SPINDREL_COMMAND) + " devices");
    EXPECT_EQ(told.status, 0) << told.out;
    EXPECT_NE(told.out.find("spindrel daemon runs"), std::string::npos) << told.out;
    EXPECT_NE(told.out.find(kMouse.name + "\": a mouse with a wheel"), std::string::npos)
        << told.out;
    EXPECT_EQ(daemon.Stop(), 0);
    const CommandResult after = AsNobody(std::string(SPINDREL_COMMAND) + " devices");
    EXPECT_NE(after.out.find("spindrel daemon does not run"), std::string::npos) << after.out;
}

// The state /proc gives the process: 'T' while it is stopped.
char StateOf(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
}

// A signal as the daemon starts, at moments spread over its start: the
// preloaded allocator stops the daemon at one of its allocations, the
// signal comes, and the daemon goes on.
TEST(DaemonLifecycle, ASignalAtAnyMomentOfTheStartIsAnswered)
{
    UhidDevice mouse(kMouse, MouseDescriptor({3, true, false}));
    ASSERT_NE(WaitForNode(kMouse.name, Origin::Uhid), "");
    const std::string log = "/tmp/signal-times.log";
    const std::string preload = std::string("LD_PRELOAD=") + SPINDREL_FAILING_ALLOCATOR;
    const std::vector<std::string> daemon = {SPINDREL_COMMAND, "daemon", "--settings", "/dev/null"};
    unsigned long count = 0;
    WriteGuestFile(log, "");
    {
        const std::string counted = "/tmp/signal-times.count";
        Started counting(Launched({preload, "SPINDREL_COUNT_ALLOCATIONS=" + counted}, daemon), log);
        ASSERT_TRUE(WaitUntil(
            [&] { return ReadFile(log).find(DaemonRun::kStartedLine) != std::string::npos; }, 10s));
        counting.Signal(SIGTERM);
        ASSERT_EQ(counting.Wait(), 0);
        count = std::stoul(ReadFile(counted));
    }
    ASSERT_GT(count, 100u);
    for (const unsigned long at : {1ul, count / 10, count / 3, count / 2}) {
        for (const int signal : {SIGHUP, SIGTERM}) {
            SCOPED_TRACE(::testing::Message()
                         << strsignal(signal) << " at allocation " << at << " of " << count);
            WriteGuestFile(log, "");
            Started run(
                Launched({preload, "SPINDREL_STOP_AT_ALLOCATION=" + std::to_string(at)}, daemon),
                log);
            ASSERT_TRUE(WaitUntil([&] { return StateOf(run.Pid()) == 'T'; }, 10s));
            ASSERT_EQ(run.Signal(signal), 0);
            ASSERT_EQ(run.Signal(SIGCONT), 0);
            if (signal == SIGHUP) {
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        return ReadFile(log).find("the running settings stay") != std::string::npos;
                    },
                    10s))
                    << "read again: " << ReadFile(log);
                EXPECT_NE(WaitForNode(kMouse.name, Origin::Uinput), "") << ReadFile(log);
                run.Signal(SIGTERM);
            }
            EXPECT_EQ(run.Wait(), 0) << ReadFile(log);
            EXPECT_EQ(CountNodes(kMouse.name), 1u) << "no copy left";
        }
    }
}
} // namespace
