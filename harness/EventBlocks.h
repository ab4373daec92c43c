// Hands a stream of events to a frame rewriter block by block, as reads
// bring them to the pump, and collects what comes out: for the tests and the
// fuzzer, which check that where reads cut a stream makes no difference.
#ifndef SPINDREL_EVENT_BLOCKS_H
#define SPINDREL_EVENT_BLOCKS_H

#include "evdev/EvdevFrames.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

inline std::vector<input_event> RewriteInBlocks(EvdevFrames& frames,
                                                const std::vector<input_event>& in, size_t block)
{
    std::vector<input_event> buffer;
    std::vector<input_event> out;
    for (size_t from = 0; from < in.size(); from += block) {
        buffer.insert(buffer.end(), in.begin() + static_cast<long>(from),
                      in.begin() + static_cast<long>(std::min(in.size(), from + block)));
        const EventBlock done = frames.Process(buffer.data(), buffer.size());
        if (done.ready + done.pending > buffer.size() || done.pending >= kMaxFrameEvents)
            throw std::logic_error("a block larger than the buffer, or an unbounded frame");
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(done.ready));
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(done.ready));
        buffer.resize(done.pending);
    }
    out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

#endif // SPINDREL_EVENT_BLOCKS_H
