#include "evdev/EventPump.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Events a read may bring: large, so that a pipe's contents come in few reads.
const size_t kReadBlockEvents = 4096;

} // namespace

int WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

PumpResult PumpEvents(int in, int out, const EventStage& stage,
                      const std::function<void()>& afterBlock)
{
    // Whole events at the front, then at most one partial event; room
    // besides for the pending events of an unfinished frame.
    std::vector<input_event> buffer(kMaxFrameEvents + kReadBlockEvents + 1);
    char* bytes = reinterpret_cast<char*>(buffer.data());
    const size_t capacity = buffer.size() * sizeof(input_event);
    size_t have = 0;    // bytes in the buffer
    size_t pending = 0; // events at the front the stage has seen
    for (;;) {
        const ssize_t got = read(in, bytes + have, capacity - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {PumpResult::ReadFailed, errno, 0};
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        const size_t whole = have / sizeof(input_event);
        const EventBlock block = stage(buffer.data(), whole);
        if (const int error = WriteAll(out, bytes, block.ready * sizeof(input_event)); error != 0)
            return {PumpResult::WriteFailed, error, 0};
        if (afterBlock)
            afterBlock();
        // The pending events, then the partial one, move to the front.
        const size_t partial = have - whole * sizeof(input_event);
        pending = block.pending;
        std::memmove(bytes, bytes + block.ready * sizeof(input_event),
                     pending * sizeof(input_event));
        std::memmove(bytes + pending * sizeof(input_event), bytes + whole * sizeof(input_event),
                     partial);
        have = pending * sizeof(input_event) + partial;
    }
    if (const int error = WriteAll(out, bytes, pending * sizeof(input_event)); error != 0)
        return {PumpResult::WriteFailed, error, 0};
    const size_t partial = have - pending * sizeof(input_event);
    if (partial != 0)
        return {PumpResult::PartialEvent, 0, partial};
    return {PumpResult::Ended, 0, 0};
}
