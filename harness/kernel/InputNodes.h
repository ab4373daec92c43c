// The guest's input devices as their event nodes: found by name and by
// where the kernel put them, read a frame at a time.
#ifndef SPINDREL_HARNESS_KERNEL_INPUT_NODES_H
#define SPINDREL_HARNESS_KERNEL_INPUT_NODES_H

#include <linux/input.h>

#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

// Where an input device lives: made through uhid (as a Bluetooth LE device
// is), or made by uinput (a virtual copy).
enum class Origin
{
    Uhid,
    Uinput
};

// The event node of the device with this name and origin, once udev has
// finished with it (its links made); "" when none comes within the timeout.
std::string WaitForNode(const std::string& name, Origin origin,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// True once the node's device is gone, from /dev and from sysfs, within the
// timeout; a device that takes its number since is another.
bool WaitForNodeGone(const std::string& node,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Turns the kernel's autorepeat off for a keyboard: a held modifier would
// repeat after 250 ms, and a test of held keys could pass by accident.
// Throws std::runtime_error when the node refuses.
void NoAutorepeat(const std::string& node);

// Whether any key or button of the node is down, as the kernel has it.
// Throws std::runtime_error when the node does not answer.
bool AnyKeyDown(const std::string& node);

// Whether the node is free to grab: nobody else holds it.
bool Grabbable(const std::string& node);

// The event nodes of devices with this name, wherever they live.
size_t CountNodes(const std::string& name);

// The event nodes of the uhid device with these ids, by their names, once
// udev has finished with count of them; empty when they do not come within
// the timeout.
std::vector<std::pair<std::string, std::string>>
WaitForNodesOf(uint16_t vendor, uint16_t product, size_t count,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// One event, without its time: what frames are compared by.
struct Event
{
    uint16_t type, code;
    int32_t value;
    bool operator==(const Event& other) const
    {
        return type == other.type && code == other.code && value == other.value;
    }
};
using Frame = std::vector<Event>; // the events up to and with a SYN_REPORT

// An event as libevdev names it, for failure messages; a frame's events in
// a line.
std::ostream& operator<<(std::ostream& out, const Event& event);
std::string Describe(const Frame& frame);

// The frame with its vertical (or horizontal) wheel, classic and
// high-resolution, times factor (-1 inverts it).
Frame VerticalTimes(Frame frame, int factor);
Frame HorizontalTimes(Frame frame, int factor);
bool HasWheel(const Frame& frame);

// An event node opened for reading, not grabbed.
class NodeReader
{
  public:
    // Throws std::runtime_error when the node cannot be opened.
    explicit NodeReader(const std::string& node);
    ~NodeReader();
    NodeReader(const NodeReader&) = delete;
    NodeReader& operator=(const NodeReader&) = delete;

    // The next whole frame; empty when none is complete within the timeout.
    // Throws on SYN_DROPPED: a test that loses events has failed.
    Frame Next(std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Throws away whatever is there now.
    void Drain();
    int Fd() const { return fFd; }
    // The time the kernel gave the SYN_REPORT of the last frame Next returned.
    std::chrono::microseconds LastTime() const { return fLastTime; }

  private:
    bool Fill(std::chrono::milliseconds timeout);

    int fFd;
    std::deque<input_event> fPending;
    std::chrono::microseconds fLastTime{0};
};

#endif // SPINDREL_HARNESS_KERNEL_INPUT_NODES_H
