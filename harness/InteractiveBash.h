// A real interactive bash on a pseudo-terminal, for the tests of the
// shipped completion: keys are typed, so bash itself splits the words and
// inserts what completes them, and readline's line is read back.
#ifndef SPINDREL_HARNESS_INTERACTIVE_BASH_H
#define SPINDREL_HARNESS_INTERACTIVE_BASH_H

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

class InteractiveBash
{
  public:
    // An interactive bash with no start-up files, command's folder on its
    // PATH.
    explicit InteractiveBash(const std::string& command)
    {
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

    // Runs a command line, waits until it is done, and returns what the
    // terminal showed meanwhile.
    std::string Run(const std::string& line)
    {
        static int count = 0;
        const std::string marker = "done-" + std::to_string(++count);
        Type(line + "; echo " + marker.substr(0, 4) + "\"\"" + marker.substr(4) + "\n");
        return ReadUntil(marker + "\r\n");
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

#endif // SPINDREL_HARNESS_INTERACTIVE_BASH_H
