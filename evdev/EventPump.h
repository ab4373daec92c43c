// Moves struct input_event records from one descriptor to another through a
// stage that rewrites them, as an interception-tools filter does.
#ifndef SPINDREL_EVENT_PUMP_H
#define SPINDREL_EVENT_PUMP_H

#include <linux/input.h>

#include <cstddef>
#include <functional>

// A frame this long without a SYN_REPORT is no frame: a stage lets it go out
// as it came rather than hold it back, so that it never keeps more pending.
constexpr size_t kMaxFrameEvents = 1024;

// What a stage of the pump made of a block of events.
struct EventBlock
{
    size_t ready;   // events at the front that are done, to go out
    size_t pending; // events right after them that begin an unfinished frame
};

// A stage of the pump: rewrites a block of events in place. events[0, count)
// start with the pending events of the last call, as it left them, and go on
// with new ones; the events that are ready then stand at the front, and the
// pending ones (fewer than kMaxFrameEvents) right after them.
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
// Writes size bytes to fd, however many writes it takes. Returns 0, or the
// errno of the write that failed (EIO for a write that wrote nothing).
int WriteAll(int fd, const void* bytes, size_t size);

PumpResult PumpEvents(int in, int out, const EventStage& stage,
                      const std::function<void()>& afterBlock = {});

#endif // SPINDREL_EVENT_PUMP_H
