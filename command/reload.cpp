// spindrel reload: the running daemon reads its settings again; its verdict
// is the answer, as systemctl reload spindrel gives it.
#include "command/Arguments.h"
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "daemon/DeviceError.h"
#include "daemon/RuntimeFolder.h"
#include "daemon/Timing.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const std::chrono::seconds kAnswerWithin(kVerdictSeconds);

// The daemon's PID: the one given, or the one its state file names while
// that process runs; 0 after a usage error or when none runs.
pid_t DaemonPid(Invocation& invocation, const RuntimeFolder& folder, int* status)
{
    if (const std::optional<std::string> given = invocation.Value(Option::Pid)) {
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(given->c_str(), &end, 10);
        if (given->empty() || *end != '\0' || errno != 0 || pid <= 0 || pid > INT32_MAX) {
            *status = UsageError(invocation.verb, "--pid takes the daemon's process number");
            return 0;
        }
        return static_cast<pid_t>(pid);
    }
    const std::optional<DaemonState> state = folder.ReadState();
    if (!state || !Runs(state->process)) {
        invocation.console.Error("spindrel daemon does not run");
        *status = kExitFailure;
        return 0;
    }
    return state->process.pid;
}

// Whether standard error is a unit's stream to the journal (systemd's
// JOURNAL_STREAM names it): under ExecReload, where the daemon has told
// the verdict in the same journal already.
bool ErrorsGoToTheJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    struct stat error;
    return stream != nullptr && std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 &&
           fstat(STDERR_FILENO, &error) == 0 && error.st_dev == device && error.st_ino == inode;
}

uint64_t LastAnswered(const RuntimeFolder& folder)
{
    const std::optional<ReloadVerdict> verdict = folder.ReadVerdict();
    return verdict ? verdict->number : 0;
}

} // namespace

int RunReload(Invocation& invocation)
{
    Console& console = invocation.console;
    const RuntimeFolder folder = RuntimeFolder::OfThisMachine();
    try {
        int status = kExitOk;
        const pid_t pid = DaemonPid(invocation, folder, &status);
        if (pid == 0)
            return status;
        const uint64_t before = LastAnswered(folder);
        if (kill(pid, SIGHUP) != 0) {
            console.Error("cannot tell spindrel daemon (process " + std::to_string(pid) +
                              ") to read its settings again",
                          errno);
            return kExitFailure;
        }
        const auto end = std::chrono::steady_clock::now() + kAnswerWithin;
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<ReloadVerdict> verdict = folder.ReadVerdict();
            if (verdict && verdict->number > before) {
                if (!ErrorsGoToTheJournal())
                    console.Err(verdict->told);
                else if (!verdict->applied)
                    console.Error("spindrel daemon refused the settings; its lines above say why");
                return verdict->applied ? kExitOk : kExitFailure;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        console.Error("spindrel daemon (process " + std::to_string(pid) +
                      ") gave no verdict within " + std::to_string(kAnswerWithin.count()) + " s");
        return kExitFailure;
    } catch (const DeviceError& error) {
        console.Error(error.Text());
        return kExitFailure;
    }
}

#else

int RunReload(Invocation& invocation)
{
    return ReportNoDaemon(invocation);
}

#endif
