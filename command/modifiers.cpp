// spindrel modifiers: the keyboard's side of a merge, an interception-tools
// filter that passes on a keyboard's modifier keys and lock LEDs alone.
#include "command/PumpReport.h"
#include "command/Verbs.h"
#include "evdev/EvdevModifiers.h"

#include <unistd.h>

int RunModifiers(Invocation& invocation)
{
    if (const int refused = CheckBinaryOutput(invocation); refused != kExitOk)
        return refused;
    ModifierEventsOnly stage;
    return ReportPump(invocation.console, PumpEvents(STDIN_FILENO, STDOUT_FILENO, stage));
}
