// spindrel replay: wheel messages from an events file through the filter.
#include "Cli.h"
#include "EventLine.h"
#include "FloatText.h"

#include <AppDefs.h>
#include <Host.h>
#include <InputServerFilter.h>
#include <List.h>
#include <Message.h>

#include <Spindrel.h>

#include <fstream>
#include <iostream>
#include <memory>

static const char* const kDeltaX = "be:wheel_delta_x";
static const char* const kDeltaY = "be:wheel_delta_y";

// What the filter makes of one wheel message, under the event's modifiers.
static void Replay(BInputServerFilter& filter, const WheelEvent& event, std::ostream& out)
{
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat(kDeltaX, event.dx);
    message.AddFloat(kDeltaY, event.dy);
    set_modifiers(event.modifiers);
    BList list;
    filter.Filter(&message, &list);

    float h = 0.0f;
    float v = 0.0f;
    message.FindFloat(kDeltaX, &h);
    message.FindFloat(kDeltaY, &v);
    out << FormatFloat(event.dx) << ' ' << FormatFloat(event.dy) << " -> " << FormatFloat(h) << ' '
        << FormatFloat(v) << '\n';
}

static int ReplayStream(BInputServerFilter& filter, std::istream& in, const std::string& name)
{
    int status = kExitOk;
    std::string line;
    for (unsigned long number = 1; std::getline(in, line); number++) {
        const ParsedLine parsed = ParseEventLine(line);
        if (parsed.kind == LineKind::Wheel) {
            Replay(filter, parsed.event, std::cout);
        } else if (parsed.kind == LineKind::Invalid) {
            std::cout.flush();
            std::cerr << name << ':' << number << ": error: " << parsed.error << '\n';
            status = kExitUsage;
        }
    }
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
