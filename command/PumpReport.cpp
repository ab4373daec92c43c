/*
 * Turns the end of an event pump into a message and an exit status, and keeps binary events off a
 * terminal before a pump starts. Only Ended returns success; the other outcomes report and then
 * share the failure return at the end.
 */
#include "command/PumpReport.h"

#include "command/Arguments.h"

#include <unistd.h>

int ReportPump(Console& console, const PumpResult& result)
{
    switch (result.outcome) {
    case PumpResult::Ended:
        return kExitOk;
    case PumpResult::PartialEvent:
        // With events of 24 bytes, as on 64-bit Linux, one stray byte reads "a partial event of 1
        // byte (an event is 24 bytes)".
        console.Error("the input ends in a partial event of " +
                      std::to_string(result.partialBytes) +
                      (result.partialBytes == 1 ? " byte" : " bytes") + " (an event is " +
                      std::to_string(sizeof(input_event)) + " bytes)");
        break;
    case PumpResult::ReadFailed:
        console.Error("cannot read the input", result.error);
        break;
    case PumpResult::WriteFailed:
        console.OutputFailedWith(result.error);
        break;
    }
    return kExitFailure;
}

int CheckBinaryOutput(const Invocation& invocation)
{
    if (!isatty(STDOUT_FILENO) || invocation.Has(Option::ToTerminal))
        return kExitOk;
    return UsageError(invocation.verb,
                      std::string("standard output is a terminal, and ") + invocation.verb->name +
                          " writes binary events: pipe them on (into uinput or "
                          "mux), or give --" +
                          OptionName(Option::ToTerminal) + " to write them here all the same");
}
