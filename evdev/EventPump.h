// Moving struct input_event records from a reader to a writer through a
// stage that rewrites them: the frames' sink and the buffered writer both
// Linux routes write with, and the pump of spindrel evdev and modifiers.
#ifndef SPINDREL_EVENT_PUMP_H
#define SPINDREL_EVENT_PUMP_H

#include "evdev/System.h"

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// A frame this long without a SYN_REPORT is no frame: a stage lets it go out
// as it came rather than hold it back, so that it never keeps more pending.
constexpr size_t kMaxFrameEvents = 1024;

// Where a stage puts what it makes: whole frames (or lone events, for a
// stage that keeps no frames), in order.
class FrameSink
{
  public:
    // The events are copied, or written, before it returns.
    virtual void Put(const input_event* events, size_t count) = 0;
    // The same, for events that stay where they are, unchanged, until the
    // sink's next write (a read's own buffer): a sink may write them from
    // there.
    virtual void Lend(const input_event* events, size_t count) { Put(events, count); }

  protected:
    ~FrameSink() = default;
};

// A sink that gathers what is put for one write() to a descriptor: the
// readers of a device see a read's frames at once, each whole.
class EventWriter final : public FrameSink
{
  public:
    explicit EventWriter(int fd) : fFd(fd) {}

    // Buffers the events; when they would not fit, what is buffered is
    // written first. After a failed write, drops everything.
    void Put(const input_event* events, size_t count) override;
    // Keeps where the events are, to write them from there after what is
    // buffered, while nothing is put after them; buffers them otherwise.
    void Lend(const input_event* events, size_t count) override;
    // Copies the lent events in: call before their buffer changes.
    void Settle() { TakeLent(); }
    // Writes what is buffered. Returns 0, or the errno of the first write
    // that failed since the last Flush (EIO for one that wrote nothing).
    int Flush();

  private:
    static constexpr size_t kCapacity = 4 * kMaxFrameEvents;

    // The lent events come into the buffer, before anything put after them.
    void TakeLent();
    // Copies the events in, writing first what is buffered when they would
    // not fit.
    void Buffer(const input_event* events, size_t count);

    int fFd;
    int fError = 0;
    const input_event* fLent = nullptr;
    size_t fLentCount = 0;
    size_t fCount = 0;
    input_event fBuffer[kCapacity];
};

// A stage of the pump. It keeps what it has not finished (an unfinished
// frame, events it holds back) and puts the rest to the sink.
class EventStage
{
  public:
    // Events in the order they came; now is when they were read. The stage
    // may rewrite them where they are, and puts from there what it can:
    // they are the caller's read buffer, whose contents are spent. What it
    // holds back goes out by the events' own stamps, never by now.
    virtual void Take(input_event* events, size_t count, Microseconds now, FrameSink& out) = 0;
    // When something held back is due to go out, if anything is.
    virtual std::optional<Microseconds> Due() const { return std::nullopt; }
    // Puts what is due by now; for the caller once no more input waits, so
    // that input queued before now is taken first (a reader that stalled
    // lets nothing out that the queued frames would have kept).
    virtual void Release(Microseconds now, FrameSink& out)
    {
        static_cast<void>(now), static_cast<void>(out);
    }
    // The input ended: everything kept goes out as it is.
    virtual void Finish(FrameSink& out) = 0;

  protected:
    ~EventStage() = default;
};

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
// read is a frame. What the stage holds back goes out when it is due, even
// while no input comes. At the end, what the stage keeps goes out, then a
// partial event is reported. afterBlock, when set, runs after each write.
PumpResult PumpEvents(int in, int out, EventStage& stage,
                      const std::function<void()>& afterBlock = {});

#endif // SPINDREL_EVENT_PUMP_H
