#include "command/PumpReport.h"

#include "command/Verbs.h"

int ReportPump(Console& console, const PumpResult& result)
{
    switch (result.outcome) {
    case PumpResult::Ended:
        return kExitOk;
    case PumpResult::PartialEvent:
        console.Error("the input ends in a partial event of " +
                      std::to_string(result.partialBytes) + " bytes (an event is " +
                      std::to_string(sizeof(input_event)) + " bytes)");
        break;
    case PumpResult::ReadFailed:
        console.Error("cannot read the input", result.error);
        break;
    case PumpResult::WriteFailed:
        console.Error("cannot write the output", result.error);
        break;
    }
    return kExitFailure;
}
