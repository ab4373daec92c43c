#include "harness/kernel/Uhid.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

void Write(int fd, const uhid_event& event, const char* what)
{
    if (write(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        throw std::runtime_error(std::string("uhid: ") + what + ": " + std::strerror(errno));
}

} // namespace

UhidDevice::UhidDevice(const HidIdentity& identity, const std::vector<uint8_t>& descriptor)
    : fFd(open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK))
{
    if (fFd < 0)
        throw std::runtime_error(std::string("cannot open /dev/uhid: ") + std::strerror(errno));
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req& request = event.u.create2;
    if (identity.name.size() >= sizeof request.name || descriptor.size() > sizeof request.rd_data)
        throw std::runtime_error("uhid: name or report descriptor too long");
    std::memcpy(request.name, identity.name.data(), identity.name.size());
    std::memcpy(request.rd_data, descriptor.data(), descriptor.size());
    request.rd_size = static_cast<uint16_t>(descriptor.size());
    request.bus = identity.bus;
    request.vendor = identity.vendor;
    request.product = identity.product;
    request.version = identity.version;
    Write(fFd, event, "create");
}

UhidDevice::~UhidDevice()
{
    uhid_event event{};
    event.type = UHID_DESTROY;
    if (write(fFd, &event, sizeof event) < 0) {
        // Closing the descriptor destroys the device all the same.
    }
    close(fFd);
}

void UhidDevice::Send(const std::vector<uint8_t>& report)
{
    uhid_event event{};
    event.type = UHID_INPUT2;
    if (report.size() > sizeof event.u.input2.data)
        throw std::runtime_error("uhid: report too long");
    std::memcpy(event.u.input2.data, report.data(), report.size());
    event.u.input2.size = static_cast<uint16_t>(report.size());
    Write(fFd, event, "input report");
}
