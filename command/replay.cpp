// spindrel replay: wheel messages from an events file through the filter.
#include "addon/SettingKeys.h"
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/Verbs.h"
#include "events/EventLine.h"
#include "inputserver/InputServer.h"
#include "linuxsettings/LinuxDefaults.h"
#include "text/SafeText.h"
#include "text/WheelText.h"

#include <settings_file.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Replayed(BInputServerFilter& filter, const WheelEvent& event)
{
    const HostedWheel out = HostWheelMessage(filter, event.dx, event.dy, event.modifiers);
    return WheelLine(WheelPair<float>{event.dx, event.dy}, WheelPair<float>{out.h, out.v},
                     event.modifiers);
}

// Whether the line's first word is a settings key: a settings file given
// where the events were meant.
bool ReadsAsSettings(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    const size_t end = line.find_first_of(" \t", start);
    return FindSettingKey(line.substr(start, end - start).c_str()) != nullptr;
}

// A line longer than a settings file may be is no events line: reading
// stops there rather than hold a stream without line feeds in memory.
const size_t kMaxEventLine = SETTINGS_MAX_FILE_SIZE;

enum class LineRead
{
    Line,
    End,     // the end of the input, and no line
    TooLong, // longer than kMaxEventLine
    Failed   // errno says why
};

// Reads one line into line, without its line feed.
LineRead ReadLine(std::FILE* in, std::string& line)
{
    line.clear();
    for (int c; (c = getc_unlocked(in)) != EOF;) {
        if (c == '\n')
            return LineRead::Line;
        if (line.size() == kMaxEventLine)
            return LineRead::TooLong;
        line += static_cast<char>(c);
    }
    if (std::ferror(in))
        return LineRead::Failed;
    return line.empty() ? LineRead::End : LineRead::Line;
}

void ReportLine(Console& console, const std::string& name, const Place& place,
                const std::string& message)
{
    console.Err(FormatDiagnostic(name, &place, Severity::Error, message, console.Colours()));
}

// Runs every line; false when a line was refused or the input could not be
// read, each reported.
bool ReplayStream(Console& console, BInputServerFilter& filter, std::FILE* in,
                  const std::string& name)
{
    bool refused = false;
    bool eventSeen = false; // a line that is neither blank nor a comment
    std::string line;
    line.reserve(kMaxEventLine);
    for (size_t number = 1; !console.OutputFailed(); number++) {
        errno = 0;
        switch (ReadLine(in, line)) {
        case LineRead::End:
            return !refused;
        case LineRead::Failed:
            console.Error("cannot read " + Quoted(name), errno != 0 ? errno : EIO);
            return false;
        case LineRead::TooLong:
            ReportLine(console, name, {number, kMaxEventLine + 1, line},
                       "the line is longer than " + std::to_string(kMaxEventLine) +
                           " bytes; reading stops here");
            return false;
        case LineRead::Line:
            break;
        }
        const ParsedLine parsed = ParseEventLine(line, number == 1);
        if (parsed.kind == LineKind::Wheel) {
            console.Out(Replayed(filter, parsed.event));
        } else if (parsed.kind == LineKind::Invalid) {
            ReportLine(console, name, {number, parsed.at + 1, line}, parsed.error);
            if (!eventSeen && ReadsAsSettings(line)) {
                console.Err(FormatDiagnostic(name, nullptr, Severity::Note,
                                             std::string("this reads as a settings file; to "
                                                         "replay events with it, name it with --") +
                                                 OptionName(Option::Settings) + " FILE",
                                             console.Colours()));
            }
            refused = true;
        }
        eventSeen = eventSeen || parsed.kind != LineKind::Empty;
    }
    return false;
}

} // namespace

int RunReplay(Invocation& invocation)
{
    Console& console = invocation.console;
    const std::string eventsPath = invocation.operand.value_or("-");
    const SettingsChoice settings = ChooseSettings(invocation.Value(Option::Settings));
    if (settings.path == "-" && eventsPath == "-")
        return UsageError(invocation.verb, "the settings and the events cannot both be standard "
                                           "input; name the events file");

    LoadedFilter file(settings.path);
    const bool settingsUsed = ReportUnusedSettings(console, file, settings);
    if (invocation.Has(Option::Evdev))
        ApplyLinuxDefaults(file.Filter(), file.Readings());

    File opened;
    std::FILE* in = stdin;
    if (eventsPath != "-") {
        errno = 0;
        opened.reset(std::fopen(eventsPath.c_str(), "re"));
        // fopen fails without an errno only when it cannot allocate.
        if (opened == nullptr && (errno == 0 || errno == ENOMEM))
            throw std::bad_alloc();
        if (opened == nullptr) {
            console.Error("cannot open " + Quoted(eventsPath), errno);
            return kExitFailure;
        }
        in = opened.get();
    }
    const bool replayed =
        ReplayStream(console, file.Filter(), in, eventsPath == "-" ? "<stdin>" : eventsPath);
    return replayed && settingsUsed ? kExitOk : kExitFailure;
}
