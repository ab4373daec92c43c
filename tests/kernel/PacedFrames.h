// The paced frames both Linux routes are held to: each of a few hundred
// reports written to a mouse, read from its copy before the next, must come
// out as the kernel made it at the source but for the vertical wheel.
#ifndef SPINDREL_TESTS_KERNEL_PACED_FRAMES_H
#define SPINDREL_TESTS_KERNEL_PACED_FRAMES_H

#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <gtest/gtest.h>

#include <stdexcept>

// What the kernel makes of each paced report at the source, read before
// anything grabs it, then of one notch up, last.
inline std::vector<Frame> SourceFrames(UhidDevice& mouse, const std::string& node)
{
    NodeReader source(node);
    std::vector<MouseReport> reports = PacedReports();
    reports.push_back(MouseReport{0, 0, 0, 1, 0});
    std::vector<Frame> frames;
    for (const MouseReport& report : reports) {
        mouse.Send(report.Bytes());
        frames.push_back(source.Next());
        if (frames.back().empty())
            throw std::runtime_error("no frame at the source");
    }
    return frames;
}

// Each paced report comes out of the copy as its source frame, the vertical
// wheel times factor, and nothing more comes.
inline ::testing::AssertionResult PacedFramesComeOut(UhidDevice& mouse, NodeReader& copy,
                                                     const std::vector<Frame>& source, int factor)
{
    const std::vector<MouseReport> reports = PacedReports();
    for (size_t i = 0; i < reports.size(); i++) {
        mouse.Send(reports[i].Bytes());
        const Frame expected = VerticalTimes(source[i], factor);
        const Frame out = copy.Next();
        if (out != expected)
            return ::testing::AssertionFailure() << "frame " << i << ": got " << Describe(out)
                                                 << "\nexpected " << Describe(expected);
    }
    if (!copy.Next(std::chrono::milliseconds(300)).empty())
        return ::testing::AssertionFailure() << "a frame more than the mouse made";
    return ::testing::AssertionSuccess();
}

#endif // SPINDREL_TESTS_KERNEL_PACED_FRAMES_H
