/*
 * Finds event nodes by polling sysfs and udev's database, then reads their events as whole frames
 * for tests to compare. The waiting functions rescan /sys/class/input through WaitUntil and keep
 * nothing between scans, so devices may come and go during one. A path they return is what
 * NodeReader opens; its Fill moves raw events from the kernel into a queue, and Next cuts that
 * queue at each SYN_REPORT. The key, grab and autorepeat helpers each open the node briefly on a
 * descriptor of their own, so they leave a reader's queue alone.
 */
#include "harness/kernel/InputNodes.h"

#include "harness/kernel/Guest.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// An attribute that cannot be opened gives "", the same as an empty one, which Initialized counts
// as not ready.
std::string FirstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A sysfs attribute whole, without the line feed sysfs ends it with: a
// device's name may hold line feeds of its own.
std::string Attribute(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

bool HasOrigin(const fs::path& device, Origin origin)
{
    // A device may go while it is looked at.
    std::error_code gone;
    // Entries under /sys/class/input are symlinks, so the real path has to be resolved before its
    // prefix says anything. If that fails the path is empty and matches neither origin.
    const std::string where = fs::canonical(device, gone).string();
    const char* prefix =
        origin == Origin::Uhid ? "/sys/devices/virtual/misc/uhid/" : "/sys/devices/virtual/input/";
    return where.rfind(prefix, 0) == 0;
}

// udev has finished with a node once its database entry is written.
bool Initialized(const fs::path& eventDir)
{
    // dev holds the node's major and minor numbers: "13:64" leads to /run/udev/data/c13:64. An
    // empty one must be refused first, or the path would end in a bare "c".
    const std::string dev = FirstLine(eventDir / "dev");
    std::error_code error;
    return !dev.empty() && fs::exists("/run/udev/data/c" + dev, error);
}

// The event nodes' folders in sysfs now; devices come and go meanwhile.
std::vector<fs::path> EventFolders()
{
    // A failed open or step ends the loop without throwing, and the folders gathered so far are
    // returned; callers that poll simply scan again.
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it("/sys/class/input", error), end; !error && it != end;
         it.increment(error)) {
        // The class folder also lists entries such as input3 and mouse0, which are not event
        // nodes.
        if (it->path().filename().string().rfind("event", 0) == 0)
            folders.push_back(it->path());
    }
    return folders;
}

std::string FindNode(const std::string& name, Origin origin)
{
    for (const fs::path& folder : EventFolders()) {
        const std::string leaf = folder.filename().string();
        const fs::path device = folder / "device";
        // The kernel removes a node from /dev before its folder from sysfs:
        // a device on its way out is no find.
        std::error_code error;
        if (Attribute(device / "name") == name && HasOrigin(device, origin) &&
            Initialized(folder) && fs::exists("/dev/input/" + leaf, error))
            return "/dev/input/" + leaf;
    }
    return "";
}

} // namespace

std::string WaitForNode(const std::string& name, Origin origin, std::chrono::milliseconds timeout)
{
    std::string node;
    // Each try overwrites node, so after a timeout it holds the "" of the last failed search.
    WaitUntil([&] { return !(node = FindNode(name, origin)).empty(); }, timeout);
    return node;
}

bool WaitForNodeGone(const std::string& node, std::chrono::milliseconds timeout)
{
    // The kernel takes the node from /dev before its folder from sysfs, and
    // may give its number to the next device: gone is the folder gone, or
    // another input device's.
    const fs::path folder = fs::path("/sys/class/input") / fs::path(node).filename();
    const auto inputOf = [&folder] {
        std::error_code error;
        const fs::path input = fs::canonical(folder / "device", error);
        return error ? std::string() : input.string();
    };
    // The device is remembered as it is at the time of the call, and later looks are compared with
    // it. If the folder is already gone, both are empty and the first look returns true.
    const std::string was = inputOf();
    return WaitUntil(
        [&] {
            const std::string now = inputOf();
            return now.empty() || now != was;
        },
        timeout);
}

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    // libevdev returns null for a type or code it has no name for, and a null pointer must not
    // reach the stream; an unnamed code is printed as its number.
    const char* type = libevdev_event_type_get_name(event.type);
    const char* code = libevdev_event_code_get_name(event.type, event.code);
    out << (type != nullptr ? type : "type?") << ' ';
    if (code != nullptr)
        out << code;
    else
        out << event.code;
    return out << ' ' << event.value;
}

void NoAutorepeat(const std::string& node)
{
    const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    unsigned int repeat[2] = {0, 0};
    const bool done = fd >= 0 && ioctl(fd, EVIOCSREP, repeat) == 0;
    // errno is saved before close, which could overwrite it, so that the message tells why the
    // open or ioctl failed.
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (!done)
        throw std::runtime_error("cannot turn autorepeat off on " + node + ": " +
                                 std::strerror(error));
}

bool AnyKeyDown(const std::string& node)
{
    const int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC);
    // One bit for each key code, rounded up to spare room: 768 codes give 97 bytes. The array
    // starts zeroed because the kernel may fill less than all of it, and a stray bit would read as
    // a held key.
    unsigned char keys[KEY_CNT / 8 + 1] = {};
    const bool read = fd >= 0 && ioctl(fd, EVIOCGKEY(sizeof keys), keys) >= 0;
    if (fd >= 0)
        close(fd);
    if (!read)
        throw std::runtime_error("cannot read the keys of " + node);
    return std::any_of(std::begin(keys), std::end(keys),
                       [](unsigned char byte) { return byte != 0; });
}

bool Grabbable(const std::string& node)
{
    const int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC);
    // The test is a real grab, which the kernel refuses while another descriptor holds one.
    // Closing the descriptor gives it up again; a node that does not open counts as not free.
    const bool free = fd >= 0 && ioctl(fd, EVIOCGRAB, 1) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

size_t CountNodes(const std::string& name)
{
    size_t count = 0;
    for (const fs::path& folder : EventFolders()) {
        if (Attribute(folder / "device" / "name") == name)
            count++;
    }
    return count;
}

std::string Describe(const Frame& frame)
{
    std::ostringstream text;
    for (const Event& event : frame)
        text << event << "; ";
    return text.str();
}

// Works on its own copy, so the caller's frame stays as it was. Both codes are scaled to keep them
// in step: with factor -1, values of 1 and 120 become -1 and -120.
Frame VerticalTimes(Frame frame, int factor)
{
    for (Event& event : frame) {
        if (event.type == EV_REL && (event.code == REL_WHEEL || event.code == REL_WHEEL_HI_RES))
            event.value *= factor;
    }
    return frame;
}

Frame HorizontalTimes(Frame frame, int factor)
{
    for (Event& event : frame) {
        if (event.type == EV_REL && (event.code == REL_HWHEEL || event.code == REL_HWHEEL_HI_RES))
            event.value *= factor;
    }
    return frame;
}

std::vector<std::pair<std::string, std::string>>
WaitForNodesOf(uint16_t vendor, uint16_t product, size_t count, std::chrono::milliseconds timeout)
{
    char ids[32];
    // Matches the HID device's folder in the resolved path: ids 0x1234 and 0xabcd give
    // "/uhid/0003:1234:ABCD.". The first field is fixed, so a device created with another bus
    // number is not found.
    std::snprintf(ids, sizeof ids, "/uhid/0003:%04X:%04X.", vendor, product);
    std::vector<std::pair<std::string, std::string>> nodes;
    WaitUntil(
        [&] {
            // Every try starts afresh, or a node seen in two scans would count twice towards
            // count.
            nodes.clear();
            for (const fs::path& folder : EventFolders()) {
                std::error_code gone;
                const std::string where = fs::canonical(folder / "device", gone).string();
                if (where.find(ids) != std::string::npos && Initialized(folder))
                    nodes.push_back({Attribute(folder / "device" / "name"),
                                     "/dev/input/" + folder.filename().string()});
            }
            return nodes.size() >= count;
        },
        timeout);
    // All or nothing: a partial set is dropped, while more nodes than count are all returned.
    if (nodes.size() < count)
        nodes.clear();
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool HasWheel(const Frame& frame)
{
    for (const Event& event : frame) {
        if (event.type == EV_REL && event.code == REL_WHEEL)
            return true;
    }
    return false;
}

NodeReader::NodeReader(const std::string& node)
    : fFd(open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    if (fFd < 0)
        throw std::runtime_error("cannot open " + node + ": " + std::strerror(errno));
}

NodeReader::~NodeReader()
{
    close(fFd);
}

// False means poll reported nothing to read; true means only that the caller should look again,
// since a read that finds nothing (EAGAIN) also returns true.
bool NodeReader::Fill(std::chrono::milliseconds timeout)
{
    pollfd ready{fFd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    input_event events[64];
    const ssize_t got = read(fFd, events, sizeof events);
    if (got < 0 && errno == EAGAIN)
        return true;
    if (got <= 0)
        throw std::runtime_error(std::string("reading an event node: ") +
                                 (got == 0 ? "end of file" : std::strerror(errno)));
    fPending.insert(fPending.end(), events, events + got / sizeof(input_event));
    return true;
}

Frame NodeReader::Next(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (size_t i = 0; i < fPending.size(); i++) {
            // The scan runs in order of arrival, so complete frames queued ahead of a SYN_DROPPED
            // are still returned before it throws.
            const input_event& event = fPending[i];
            if (event.type == EV_SYN && event.code == SYN_DROPPED)
                throw std::runtime_error("the kernel dropped events (SYN_DROPPED)");
            if (event.type != EV_SYN || event.code != SYN_REPORT)
                continue;
            Frame frame;
            for (size_t j = 0; j <= i; j++)
                frame.push_back({fPending[j].type, fPending[j].code, fPending[j].value});
            fLastTime = std::chrono::microseconds(event.input_event_sec * 1000000LL +
                                                  event.input_event_usec);
            // Only the returned frame leaves the queue. Events after its SYN_REPORT stay for the
            // next call, as does an unfinished frame when the wait times out.
            fPending.erase(fPending.begin(), fPending.begin() + static_cast<long>(i) + 1);
            return frame;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The check also keeps a negative time from poll, which would take it as no limit. With a
        // timeout of 0, only a frame already queued can be returned.
        if (left.count() <= 0 || !Fill(left))
            return {};
    }
}

void NodeReader::Drain()
{
    fPending.clear();
    // One Fill takes at most 64 events, so it repeats until poll finds nothing waiting.
    while (Fill(std::chrono::milliseconds(0)))
        fPending.clear();
}
