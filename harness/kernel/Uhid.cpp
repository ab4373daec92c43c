/*
 * Makes HID devices through /dev/uhid, from a given identity and descriptor or from a recording
 * parsed here. The constructor starts a thread running Answer before it writes the create event,
 * and from then on that thread alone reads fFd while the caller's thread writes input reports to
 * it. fStop is a pipe that carries no data: closing its write end tells the thread to return. The
 * thread must be joined before the descriptors it polls are closed.
 */
#include "harness/kernel/Uhid.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A short write is a failure as well, since an event only makes sense whole.
void Write(int fd, const uhid_event& event, const char* what)
{
    if (write(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        throw std::runtime_error(std::string("uhid: ") + what + ": " + std::strerror(errno));
}

// Throws std::invalid_argument when the word does not start with a hexadecimal number.
uint32_t Hex(const std::string& word)
{
    return static_cast<uint32_t>(std::stoul(word, nullptr, 16));
}

} // namespace

HidRecording ReadHidRecording(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    HidRecording recording;
    bool described = false;
    for (std::string line; std::getline(in, line);) {
        // Skips the two-character tag; the length check keeps substr from throwing on an empty or
        // one-character line.
        std::istringstream words(line.size() > 2 ? line.substr(2) : "");
        if (line.rfind("R:", 0) == 0) {
            size_t size = 0;
            words >> size;
            for (std::string byte; words >> byte;)
                recording.descriptor.push_back(static_cast<uint8_t>(Hex(byte)));
            // The count is decimal and the bytes are hexadecimal: "R: 3 05 01 09" gives size 3 and
            // three bytes. A line cut short leaves described false, and the recording is refused
            // below.
            described = recording.descriptor.size() == size;
        } else if (line.rfind("N:", 0) == 0) {
            // Taken from the line, not from words, so that spaces inside the name survive.
            recording.identity.name = line.substr(line.find_first_not_of(' ', 2));
        } else if (line.rfind("I:", 0) == 0) {
            std::string bus, vendor, product;
            words >> bus >> vendor >> product;
            recording.identity.bus = static_cast<uint16_t>(Hex(bus));
            recording.identity.vendor = Hex(vendor);
            recording.identity.product = Hex(product);
        }
    }
    if (!described || recording.identity.name.empty())
        throw std::runtime_error(path + " holds no whole recording");
    return recording;
}

UhidDevice::UhidDevice(const HidIdentity& identity, const std::vector<uint8_t>& descriptor)
    : fFd(open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK))
{
    if (fFd < 0)
        throw std::runtime_error(std::string("cannot open /dev/uhid: ") + std::strerror(errno));
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req& request = event.u.create2;
    // The name and phys must leave room for a terminating zero, which the zeroed event supplies;
    // the descriptor has its own size field and may fill its array.
    if (identity.name.size() >= sizeof request.name ||
        identity.phys.size() >= sizeof request.phys || descriptor.size() > sizeof request.rd_data) {
        close(fFd);
        throw std::runtime_error("uhid: name, phys or report descriptor too long");
    }
    std::memcpy(request.name, identity.name.data(), identity.name.size());
    std::memcpy(request.phys, identity.phys.data(), identity.phys.size());
    std::memcpy(request.rd_data, descriptor.data(), descriptor.size());
    request.rd_size = static_cast<uint16_t>(descriptor.size());
    request.bus = identity.bus;
    request.vendor = identity.vendor;
    request.product = identity.product;
    request.version = identity.version;
    if (pipe2(fStop, O_CLOEXEC) != 0) {
        close(fFd);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // The kernel asks for feature reports while it takes the device up: the
    // answers must come from beside the creating thread.
    fAnswerer = std::thread([this] { Answer(); });
    try {
        Write(fFd, event, "create");
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a thread not yet
        // joined would end the program, so the whole teardown is repeated here.
        close(fStop[1]);
        fAnswerer.join();
        close(fStop[0]);
        close(fFd);
        throw;
    }
}

UhidDevice::~UhidDevice()
{
    uhid_event event{};
    event.type = UHID_DESTROY;
    if (write(fFd, &event, sizeof event) < 0) {
        // Closing the descriptor destroys the device all the same.
    }
    // Closing the write end raises POLLHUP on fStop[0], which wakes Answer from its endless poll.
    // Closing fFd before the join could leave the thread polling a descriptor number already
    // reused.
    close(fStop[1]);
    fAnswerer.join();
    close(fStop[0]);
    close(fFd);
}

void UhidDevice::Answer()
{
    for (;;) {
        pollfd watched[2] = {{fFd, POLLIN, 0}, {fStop[0], POLLIN, 0}};
        // After EINTR revents are still zero, the non-blocking read finds nothing or an event, and
        // the loop goes on.
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the device, so that pending requests cannot delay the stop.
        if (watched[1].revents != 0)
            return;
        uhid_event asked{};
        if (read(fFd, &asked, sizeof asked) <= 0)
            continue;
        uhid_event answer{};
        if (asked.type == UHID_GET_REPORT) {
            answer.type = UHID_GET_REPORT_REPLY;
            // The kernel pairs an answer with its question by this id.
            answer.u.get_report_reply.id = asked.u.get_report.id;
            answer.u.get_report_reply.err = 0;
            // The report's number, then zeros: more than any feature report
            // here holds, and the kernel takes what it asked for.
            answer.u.get_report_reply.size = 16;
            answer.u.get_report_reply.data[0] = asked.u.get_report.rnum;
        } else if (asked.type == UHID_SET_REPORT) {
            answer.type = UHID_SET_REPORT_REPLY;
            answer.u.set_report_reply.id = asked.u.set_report.id;
            answer.u.set_report_reply.err = 0;
        } else {
            // Other events need no answer, but reading them keeps the queue from filling.
            continue;
        }
        if (write(fFd, &answer, sizeof answer) < 0) {
            // The device is going; the kernel times the question out.
        }
    }
}

void UhidDevice::Send(const std::vector<uint8_t>& report)
{
    uhid_event event{};
    event.type = UHID_INPUT2;
    if (report.size() > sizeof event.u.input2.data)
        throw std::runtime_error("uhid: report too long");
    std::memcpy(event.u.input2.data, report.data(), report.size());
    // Tells the kernel how many of the data bytes belong to the report.
    event.u.input2.size = static_cast<uint16_t>(report.size());
    Write(fFd, event, "input report");
}
