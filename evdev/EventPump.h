// Moves struct input_event records from one descriptor to another through a
// stage that rewrites them, as an interception-tools filter does.
#ifndef SPINDREL_EVENT_PUMP_H
#define SPINDREL_EVENT_PUMP_H

#include "EvdevFrames.h"

#include <functional>

// A stage of the pump: rewrites a block of events in place (as
// EvdevFrames::Process does, whose contract every stage keeps).
using EventStage = std::function<EventBlock(input_event* events, size_t count)>;

struct PumpResult
{
    enum Outcome
    {
        Ended,        // the input ended after a whole event
        PartialEvent, // the input ended partway through an event
        ReadFailed,
        WriteFailed
    } outcome;
    int error;           // errno, for ReadFailed and WriteFailed
    size_t partialBytes; // for PartialEvent
};

// Reads from in until its end, a block at a time as the reads bring them,
// and writes what the stage makes of each block to out before reading again,
// so that no event waits for input that comes after it: from a device, each
// read is a frame. At the end, the stage's pending events go out as they
// are, then a partial event is reported. afterBlock, when set, runs after
// each block is written.
PumpResult PumpEvents(int in, int out, const EventStage& stage,
                      const std::function<void()>& afterBlock = {});

// The stage of `spindrel modifiers`: keeps the modifier key and lock LED
// events EvdevModifiers takes note of, in order, and drops every other one,
// SYN_REPORTs included.
EventBlock KeepModifierEvents(input_event* events, size_t count);

#endif // SPINDREL_EVENT_PUMP_H
