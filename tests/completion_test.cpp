// The shipped bash completion in a real interactive bash on a pseudo-
// terminal: TAB is typed, so bash itself splits the words (at "=" too) and
// inserts the completion, quoting it. Readline's line is then printed with a
// key bound to do so. Run with bash-completion loaded and without it.
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

const char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

class InteractiveBash
{
  public:
    // An interactive bash with no start-up files, the command on its PATH.
    InteractiveBash()
    {
        const std::string command(SPINDREL_COMMAND);
        const std::string path = "PATH=" + command.substr(0, command.rfind('/')) + ":/usr/bin:/bin";
        fChild = forkpty(&fTerminal, nullptr, nullptr, nullptr);
        if (fChild == 0) {
            char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"),
                                  const_cast<char*>("--noprofile"), const_cast<char*>("-i"),
                                  nullptr};
            const std::string home = "HOME=/nonexistent";
            char* const env[] = {
                const_cast<char*>(path.c_str()),        const_cast<char*>("TERM=dumb"),
                const_cast<char*>("INPUTRC=/dev/null"), const_cast<char*>("PS1=$ "),
                const_cast<char*>(home.c_str()),        nullptr};
            execve("/bin/bash", argv, env);
            _exit(127);
        }
    }
    ~InteractiveBash()
    {
        if (fChild > 0) {
            Type("exit\n");
            close(fTerminal);
            waitpid(fChild, nullptr, 0);
        }
    }
    InteractiveBash(const InteractiveBash&) = delete;
    InteractiveBash& operator=(const InteractiveBash&) = delete;

    bool Started() const { return fChild > 0; }

    void Type(const std::string& keys) const
    {
        for (size_t done = 0; done < keys.size();) {
            const ssize_t written = write(fTerminal, keys.data() + done, keys.size() - done);
            if (written <= 0)
                return;
            done += static_cast<size_t>(written);
        }
    }

    // Runs a command line and waits until it is done.
    void Run(const std::string& line)
    {
        static int count = 0;
        const std::string marker = "done-" + std::to_string(++count);
        Type(line + "; echo " + marker.substr(0, 4) + "\"\"" + marker.substr(4) + "\n");
        ReadUntil(marker + "\r\n");
    }

    // Types keys on an empty line, then prints readline's line and clears it.
    std::string LineAfter(const std::string& keys)
    {
        Type(keys + "\x14"); // C-t, bound below
        const std::string out = ReadUntil("]]\r\n");
        Type("\x15"); // C-u: an empty line for the next case
        const size_t start = out.rfind("[[");
        return start == std::string::npos ? out : out.substr(start + 2, out.size() - start - 6);
    }

    // Binds C-t (not a prefix of other keys, so readline acts on it at once)
    // to print the line between [[ and ]].
    void BindLinePrinter()
    {
        Run("bind -x '\"\\C-t\": printf \"\\n[[%s]]\\n\" \"$READLINE_LINE\"'");
    }

  private:
    // What the terminal shows until text appears, or five seconds pass.
    std::string ReadUntil(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (fShown.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fTerminal, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(fTerminal, buffer, sizeof buffer);
            if (got <= 0)
                break;
            fShown.append(buffer, static_cast<size_t>(got));
        }
        const size_t at = fShown.find(text);
        const std::string shown =
            at == std::string::npos ? fShown : fShown.substr(0, at + text.size());
        fShown.erase(0, shown.size());
        return shown;
    }

    int fTerminal = -1;
    pid_t fChild = -1;
    std::string fShown;
};

void ExpectCompletions(bool withBashCompletion)
{
    TempDir dir;
    for (const char* name : {"my.settings", "my mouse.settings", "it's.settings", "fast.settings"})
        dir.Write(name, "");
    InteractiveBash bash;
    ASSERT_TRUE(bash.Started());
    if (withBashCompletion)
        bash.Run(std::string("source ") + kBashCompletion);
    bash.Run("source '" SPINDREL_SOURCE "/command/spindrel.bash'");
    bash.Run("cd '" + dir.Path("") + "'");
    bash.BindLinePrinter();
    const struct
    {
        const char* typed;
        const char* line;
    } cases[] = {
        {"spindrel ex\t", "spindrel explain "},
        {"spindrel help ch\t", "spindrel help check "},
        {"spindrel evdev --to\t", "spindrel evdev --to-terminal "},
        // Two names begin with "my": the word is left as typed, not cut.
        {"spindrel check my\t", "spindrel check my"},
        {"spindrel check my\\ \t", "spindrel check my\\ mouse.settings "},
        {"spindrel check 'my m\t", "spindrel check 'my mouse.settings' "},
        {"spindrel check it\t", "spindrel check it\\'s.settings "},
        {"spindrel check --color=a\t", "spindrel check --color=a"}, // always or auto
        {"spindrel check --color=al\t", "spindrel check --color=always "},
        {"spindrel explain --color=n\t", "spindrel explain --color=never "},
        {"spindrel evdev --settings=f\t", "spindrel evdev --settings=fast.settings "},
        {"spindrel replay --settings f\t", "spindrel replay --settings fast.settings "},
        {"spindrel evdev f\t", "spindrel evdev f"}, // evdev reads no file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(bash.LineAfter(c.typed), c.line);
    }
}

TEST(Completion, CompletesInARealBashWithoutBashCompletion)
{
    ExpectCompletions(false);
}

TEST(Completion, CompletesInARealBashWithBashCompletion)
{
    ASSERT_EQ(access(kBashCompletion, R_OK), 0)
        << kBashCompletion << " is missing: tests/run installs bash-completion";
    ExpectCompletions(true);
}

} // namespace
