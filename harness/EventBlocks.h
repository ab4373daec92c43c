// Hands a stream of events to a stage block by block, as reads bring them
// to the pump, and collects what comes out: for the tests and the fuzzer,
// which check that where reads cut a stream makes no difference.
#ifndef SPINDREL_EVENT_BLOCKS_H
#define SPINDREL_EVENT_BLOCKS_H

#include "evdev/EventPump.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A sink that keeps what is put, and where each put began.
class CollectedFrames final : public FrameSink
{
  public:
    void Put(const input_event* events, size_t count) override
    {
        starts.push_back(out.size());
        out.insert(out.end(), events, events + count);
    }
    std::vector<input_event> out;
    std::vector<size_t> starts;
};

// The stream through the stage, block events a read, read at the times of
// now (one each block, the last one for all that is left), then finished.
inline std::vector<input_event> RewriteInBlocks(EventStage& stage,
                                                const std::vector<input_event>& in, size_t block,
                                                Microseconds now = 0)
{
    CollectedFrames collected;
    // A read's buffer, which the stage may rewrite.
    std::vector<input_event> read;
    for (size_t from = 0; from < in.size(); from += block) {
        const size_t count = std::min(block, in.size() - from);
        read.assign(in.begin() + static_cast<std::ptrdiff_t>(from),
                    in.begin() + static_cast<std::ptrdiff_t>(from + count));
        stage.Take(read.data(), count, now, collected);
    }
    stage.Finish(collected);
    return collected.out;
}

#endif // SPINDREL_EVENT_BLOCKS_H
