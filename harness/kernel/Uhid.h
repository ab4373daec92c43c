// A HID device made through /dev/uhid, as a Bluetooth LE mouse or keyboard
// is made: the kernel's own HID stack parses its report descriptor and
// gives it an input device of its own, under /sys/devices/virtual/misc/uhid.
#ifndef SPINDREL_HARNESS_KERNEL_UHID_H
#define SPINDREL_HARNESS_KERNEL_UHID_H

#include <cstdint>
#include <string>
#include <vector>

struct HidIdentity
{
    std::string name;
    uint16_t bus;
    uint32_t vendor, product, version;
};

class UhidDevice
{
  public:
    // Creates the device; throws std::runtime_error when /dev/uhid refuses.
    UhidDevice(const HidIdentity& identity, const std::vector<uint8_t>& descriptor);
    // Destroys the device, as an unplug does.
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Sends one input report; throws when the write fails.
    void Send(const std::vector<uint8_t>& report);

  private:
    int fFd;
};

#endif // SPINDREL_HARNESS_KERNEL_UHID_H
