// spindrel evdev: the filter as an interception-tools filter, reading and
// writing struct input_event records on standard input and output.
#include "HostSettings.h"
#include "Verbs.h"

#include <EvdevFrames.h>

#include <Spindrel.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// Reads in large blocks: from a device each read brings one frame, from a
// pipe many, and the output of each read goes out before the next read, so
// no frame ever waits for input that comes after it.
const size_t kReadBlockEvents = 4096;

bool WriteAll(const std::vector<input_event>& events)
{
    const char* bytes = reinterpret_cast<const char*>(events.data());
    size_t left = events.size() * sizeof(input_event);
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            std::cerr << "spindrel: evdev: cannot write: " << std::strerror(errno) << '\n';
            return false;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

int Pump(EvdevFrames& frames)
{
    std::vector<char> buffer(kReadBlockEvents * sizeof(input_event));
    std::vector<input_event> out;
    size_t have = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer.data() + have, buffer.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::cerr << "spindrel: evdev: cannot read: " << std::strerror(errno) << '\n';
            return kExitFailure;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        const size_t whole = have / sizeof(input_event);
        for (size_t i = 0; i < whole; i++) {
            input_event event;
            std::memcpy(&event, buffer.data() + i * sizeof event, sizeof event);
            frames.Process(event, out);
        }
        have -= whole * sizeof(input_event);
        std::memmove(buffer.data(), buffer.data() + whole * sizeof(input_event), have);
        if (!WriteAll(out))
            return kExitFailure;
        out.clear();
    }
    frames.Finish(out);
    if (!WriteAll(out))
        return kExitFailure;
    if (have != 0) {
        std::cerr << "spindrel: evdev: the input ends in a partial event of " << have
                  << " bytes (an event is " << sizeof(input_event) << " bytes)\n";
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

int RunEvdev(Invocation& invocation)
{
    const SettingsChoice settings = ChooseSettings(invocation.Value("settings"));
    if (settings.path == "-")
        return UsageError(invocation.verb, "the settings cannot be standard input, which carries "
                                           "the events");
    SettingsFile file(settings.path);
    const bool settingsUsed = ReportUnusedSettings(invocation.console, file, settings);
    EvdevFrames frames(file.Filter());
    const int status = Pump(frames);
    return status == kExitOk && !settingsUsed ? kExitFailure : status;
}
