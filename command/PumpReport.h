// How the verbs that pump evdev events end: what went wrong, on standard
// error, and the exit status.
#ifndef SPINDREL_PUMP_REPORT_H
#define SPINDREL_PUMP_REPORT_H

#include "command/Console.h"
#include "command/Verbs.h"
#include "evdev/EventPump.h"

// kExitOk when the input ended after a whole event; otherwise reports why it
// did not and returns kExitFailure.
int ReportPump(Console& console, const PumpResult& result);

// kExitOk, or a usage error when standard output is a terminal, which binary
// events would garble, and --to-terminal was not given.
int CheckBinaryOutput(const Invocation& invocation);

#endif // SPINDREL_PUMP_REPORT_H
