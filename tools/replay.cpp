// spindrel replay: wheel messages from an events file through the filter.
#include "Cli.h"
#include "EventLine.h"
#include "FloatText.h"
#include "HostedWheel.h"

#include <InputServerFilter.h>
#include <Spindrel.h>

#include <fstream>
#include <iostream>
#include <memory>

// What the filter makes of one wheel message, under the event's modifiers.
static void Replay(BInputServerFilter& filter, const WheelEvent& event, std::ostream& out)
{
    const WheelOutcome outcome = FilterWheel(filter, event.dx, event.dy, event.modifiers);
    out << FormatFloat(event.dx) << ' ' << FormatFloat(event.dy) << " -> " << FormatFloat(outcome.h)
        << ' ' << FormatFloat(outcome.v) << '\n';
}

// Reads to the end even after a bad line, so one run reports every unreadable line. The status
// keeps the failure, however many good lines follow.
static int ReplayStream(BInputServerFilter& filter, std::istream& in, const std::string& name)
{
    int status = kExitOk;
    std::string line;
    // Skipped lines count as well, so the number in a message matches the one an editor shows.
    for (unsigned long number = 1; std::getline(in, line); number++) {
        const ParsedLine parsed = ParseEventLine(line);
        if (parsed.kind == LineKind::Wheel) {
            Replay(filter, parsed.event, std::cout);
        } else if (parsed.kind == LineKind::Invalid) {
            // Results of earlier lines are pushed out before the error, which keeps the two
            // streams in order when they share a terminal.
            std::cout.flush();
            std::cerr << name << ':' << number << ": error: " << parsed.error << '\n';
            status = kExitUsage;
        }
    }
    // The loop ends the same way at the end of input and on a failed read; only bad() tells them
    // apart.
    if (in.bad()) {
        std::cerr << "spindrel: " << name << ": read error\n";
        status = kExitUsage;
    }
    return status;
}

int RunReplay(const Arguments& arguments)
{
    VerbOptions options;
    if (!ParseVerb({"replay", nullptr, true, "events file", "-"}, arguments, &options))
        return kExitUsage;
    const std::string& eventsPath = options.file;

    // One filter serves the whole stream, so any state it keeps carries over from line to line,
    // and the order of events matters.
    std::unique_ptr<BInputServerFilter> filter =
        std::make_unique<Spindrel>(options.settingsPath.c_str());

    if (eventsPath == "-")
        return ReplayStream(*filter, std::cin, "<stdin>");
    std::ifstream file(eventsPath);
    if (!file) {
        std::cerr << "spindrel: cannot open \"" << eventsPath << "\"\n";
        return kExitUsage;
    }
    return ReplayStream(*filter, file, eventsPath);
}
