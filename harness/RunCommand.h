// Runs a shell command and collects what it prints on standard output.
#ifndef SPINDREL_HARNESS_RUN_COMMAND_H
#define SPINDREL_HARNESS_RUN_COMMAND_H

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandResult
{
    int status; // the exit status, or -1 when the command did not exit normally
    std::string out;
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, got);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// Single quotes for the shell, so that a path is passed as one word.
inline std::string ShellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#endif // SPINDREL_HARNESS_RUN_COMMAND_H
