// The evdev devices of a machine as the kernel publishes them in sysfs, and
// the links udev made for them under /dev/input: plain files, read without
// opening a device.
#ifndef SPINDREL_INPUT_DEVICES_H
#define SPINDREL_INPUT_DEVICES_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct InputDevice
{
    std::string event; // "event5"
    // Paths on the machine the devices are on, whatever root they were read
    // under.
    std::string node;               // "/dev/input/event5"
    std::string sysfsPath;          // "/sys/devices/.../input/input5", the input device
    std::vector<std::string> links; // "/dev/input/by-id/...", then by-path, each sorted

    std::string name; // the files' text, without its newline
    std::string phys;
    std::string uniq;
    unsigned bustype = 0;
    unsigned vendor = 0;
    unsigned product = 0;
    unsigned version = 0;

    std::vector<unsigned> properties; // ascending
    // Each event type the device declares, with its codes in ascending order;
    // a type whose codes sysfs does not list (EV_SYN, EV_REP) has none.
    std::map<unsigned, std::vector<unsigned>> codes;

    bool Has(unsigned type) const;
    bool Has(unsigned type, unsigned code) const;
    bool HasProperty(unsigned property) const;
};

struct InputDeviceScan
{
    std::vector<InputDevice> devices; // in order of their event number
    // The devices left out, each with why: "event7: capabilities/key: not a
    // bitmask as the kernel writes it".
    std::vector<std::string> unreadable;
    int virtualDevices = 0; // made through uinput, left out as udevmon leaves them
};

// Reads the devices under root ("" for this machine; else a folder holding
// sys/ and dev/ as a machine has them). Returns false with *error, naming the
// path and the reason, when root/sys/class/input cannot be listed; a device
// that cannot be read is left out and told in scan->unreadable.
bool ScanInputDevices(const std::string& root, InputDeviceScan* scan, std::string* error);

// Reads a bitmask as sysfs writes one: words of wordBits bits in hex, the
// most significant first, separated by spaces, leading zero words left out,
// a newline at the end. Fills *bits with the numbers of the bits set, in
// ascending order; false when the text is not such a bitmask.
bool ParseKernelBitmask(std::string_view text, unsigned wordBits, std::vector<unsigned>* bits);

// The width of a word of those bitmasks: the kernel's unsigned long.
unsigned KernelWordBits();

#endif // SPINDREL_INPUT_DEVICES_H
