#include "evdev/EventPump.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Events a read may bring: large, so that a pipe's contents come in few reads.
const size_t kReadBlockEvents = 4096;

// How long poll may wait for input before what is held back is due.
int PollTimeout(Microseconds due)
{
    const Microseconds wait = due - MonotonicNow();
    // Rounded up to whole milliseconds: 1500 us waits 2 ms. Rounded down, the last part of a
    // millisecond would become 0 and the pump would spin until the time came.
    return wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
}

// Writes the parts in order, however many writes it takes; as WriteAll.
int WriteParts(int fd, iovec* parts, int count)
{
    while (count > 0) {
        if (parts[0].iov_len == 0) {
            parts++, count--;
            continue;
        }
        const ssize_t written = writev(fd, parts, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        // Past what was written, part by part.
        for (size_t left = static_cast<size_t>(written); left > 0;) {
            const size_t taken = std::min(left, parts[0].iov_len);
            parts[0].iov_base = static_cast<char*>(parts[0].iov_base) + taken;
            parts[0].iov_len -= taken;
            left -= taken;
            if (parts[0].iov_len == 0 && left > 0)
                parts++, count--;
        }
    }
    return 0;
}

} // namespace

void EventWriter::Lend(const input_event* events, size_t count)
{
    if (fError != 0)
        return;
    if (fLent == nullptr) {
        fLent = events;
        fLentCount = count;
        return;
    }
    Put(events, count);
}

void EventWriter::TakeLent()
{
    if (const input_event* lent = std::exchange(fLent, nullptr))
        Buffer(lent, fLentCount);
}

void EventWriter::Put(const input_event* events, size_t count)
{
    if (fError != 0)
        return;
    TakeLent();
    Buffer(events, count);
}

void EventWriter::Buffer(const input_event* events, size_t count)
{
    if (fError != 0)
        return;
    if (fCount + count > kCapacity)
        Flush();
    if (count > kCapacity) {
        fError = WriteAll(fFd, events, count * sizeof *events);
        return;
    }
    std::memcpy(fBuffer + fCount, events, count * sizeof *events);
    fCount += count;
}

int EventWriter::Flush()
{
    // What was buffered came before what was lent: one write for both.
    iovec parts[2] = {{fBuffer, fCount * sizeof *fBuffer}, {}};
    if (fLent != nullptr)
        parts[1] = {const_cast<input_event*>(fLent), fLentCount * sizeof *fLent};
    if (fError == 0)
        fError = WriteParts(fFd, parts, 2);
    fLent = nullptr;
    fCount = 0;
    const int error = fError;
    fError = 0;
    return error;
}

PumpResult PumpEvents(int in, int out, EventStage& stage, const std::function<void()>& afterBlock)
{
    // Whole events at the front, then at most one partial event.
    std::vector<input_event> buffer(kReadBlockEvents + 1);
    char* bytes = reinterpret_cast<char*>(buffer.data());
    // The spare event leaves room for the partial one carried over, so the size passed to read is
    // never 0, whose result would look like the end of the input.
    const size_t capacity = buffer.size() * sizeof(input_event);
    const auto writer = std::make_unique<EventWriter>(out);
    const auto written = [&]() -> int {
        // Flush returns 0 when nothing is buffered, so afterBlock also runs for a block the stage
        // dropped entirely.
        const int error = writer->Flush();
        if (error == 0 && afterBlock)
            afterBlock();
        return error;
    };
    size_t have = 0; // bytes in the buffer
    for (;;) {
        // Only while something is held back is the input waited for with a
        // timeout; otherwise a read waits.
        if (const std::optional<Microseconds> due = stage.Due()) {
            pollfd readable{in, POLLIN, 0};
            const int ready = poll(&readable, 1, PollTimeout(*due));
            if (ready < 0 && errno != EINTR)
                return {PumpResult::ReadFailed, errno, 0};
            // A timeout and an interrupted poll both come here. Release gets the present time, and
            // the next pass asks for the due time afresh.
            if (ready <= 0) {
                stage.Release(MonotonicNow(), *writer);
                if (const int error = written(); error != 0)
                    return {PumpResult::WriteFailed, error, 0};
                continue;
            }
        }
        const ssize_t got = read(in, bytes + have, capacity - have);
        if (got < 0 && errno == EINTR)
            continue;
        // A failed read returns without Finish, so what the stage still keeps is not written.
        if (got < 0)
            return {PumpResult::ReadFailed, errno, 0};
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        // With 24-byte events, 60 bytes make 2 whole events and leave 12 bytes to carry over. A
        // short read can make this 0, and the stage is then called with no events.
        const size_t whole = have / sizeof(input_event);
        stage.Take(buffer.data(), whole, MonotonicNow(), *writer);
        if (const int error = written(); error != 0)
            return {PumpResult::WriteFailed, error, 0};
        // The partial event moves to the front.
        have -= whole * sizeof(input_event);
        std::memmove(bytes, bytes + whole * sizeof(input_event), have);
    }
    stage.Finish(*writer);
    if (const int error = written(); error != 0)
        return {PumpResult::WriteFailed, error, 0};
    if (have != 0)
        return {PumpResult::PartialEvent, 0, have};
    return {PumpResult::Ended, 0, 0};
}
