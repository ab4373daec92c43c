// A HID device made through /dev/uhid, as a Bluetooth LE mouse or keyboard
// is made: the kernel's own HID stack parses its report descriptor and
// gives it an input device of its own, under /sys/devices/virtual/misc/uhid.
// It answers the kernel's feature reports as a device does, so that a
// Resolution Multiplier is set and the device taken up without delay.
#ifndef SPINDREL_HARNESS_KERNEL_UHID_H
#define SPINDREL_HARNESS_KERNEL_UHID_H

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct HidIdentity
{
    std::string name;
    uint16_t bus;
    uint32_t vendor, product, version;
    std::string phys = "";
};

// A real device's descriptor, as hid-recorder writes it: "R:" its bytes,
// "N:" its name, "I:" bus, vendor and product. Throws std::runtime_error
// when the file does not read.
struct HidRecording
{
    HidIdentity identity;
    std::vector<uint8_t> descriptor;
};
HidRecording ReadHidRecording(const std::string& path);

class UhidDevice
{
  public:
    // Creates the device; throws std::runtime_error when /dev/uhid refuses.
    UhidDevice(const HidIdentity& identity, const std::vector<uint8_t>& descriptor);
    explicit UhidDevice(const HidRecording& recording)
        : UhidDevice(recording.identity, recording.descriptor)
    {
    }
    // Destroys the device, as an unplug does.
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Sends one input report; throws when the write fails.
    void Send(const std::vector<uint8_t>& report);

  private:
    // Answers what the kernel asks until the device goes: a feature report
    // read (GET_REPORT) with zeros, one written (SET_REPORT) with success.
    void Answer();

    int fFd;
    int fStop[2];
    std::thread fAnswerer;
};

#endif // SPINDREL_HARNESS_KERNEL_UHID_H
