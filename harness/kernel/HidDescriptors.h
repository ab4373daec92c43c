// Report descriptors of the test devices, as a USB or Bluetooth device
// sends them, and their input reports.
#ifndef SPINDREL_HARNESS_KERNEL_HID_DESCRIPTORS_H
#define SPINDREL_HARNESS_KERNEL_HID_DESCRIPTORS_H

#include <cstdint>
#include <initializer_list>
#include <vector>

// What a test mouse has: its buttons, X and Y, and each wheel it may have
// (the vertical one, Wheel, and the horizontal one, AC Pan), each movement
// a signed byte. The kernel names 8 of 16 buttons.
struct MouseShape
{
    int buttons;
    bool wheel, pan;
    bool leds = false; // Num, Caps and Scroll Lock lights, as a KVM switch's mouse has
};

inline void AddItem(std::vector<uint8_t>& d, std::initializer_list<uint8_t> bytes)
{
    d.insert(d.end(), bytes);
}

// The report descriptor of a mouse of that shape: its report is the buttons
// (padded to whole bytes), then x, y, and the wheels it has.
inline std::vector<uint8_t> MouseDescriptor(const MouseShape& shape)
{
    const uint8_t buttons = static_cast<uint8_t>(shape.buttons);
    const uint8_t padding = static_cast<uint8_t>((8 - shape.buttons % 8) % 8);
    std::vector<uint8_t> d;
    AddItem(d, {0x05, 0x01, 0x09, 0x02, 0xa1, 0x01});    // Generic Desktop, Mouse, Application
    AddItem(d, {0x09, 0x01, 0xa1, 0x00});                // Pointer, Physical
    AddItem(d, {0x05, 0x09, 0x19, 0x01, 0x29, buttons}); // Buttons 1 to N
    AddItem(d, {0x15, 0x00, 0x25, 0x01, 0x95, buttons, 0x75, 0x01, 0x81, 0x02});
    if (padding != 0)
        AddItem(d, {0x95, 0x01, 0x75, padding, 0x81, 0x01}); // Constant
    AddItem(d, {0x05, 0x01, 0x09, 0x30, 0x09, 0x31});        // X, Y
    if (shape.wheel)
        AddItem(d, {0x09, 0x38}); // Wheel
    const uint8_t axes = shape.wheel ? 3 : 2;
    AddItem(d, {0x15, 0x81, 0x25, 0x7f, 0x75, 0x08, 0x95, axes, 0x81, 0x06}); // -127..127, Relative
    if (shape.pan)
        AddItem(d, {0x05, 0x0c, 0x0a, 0x38, 0x02, 0x95, 0x01, 0x81, 0x06}); // Consumer, AC Pan
    if (shape.leds) {
        AddItem(d, {0x05, 0x08, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01}); // LEDs 1 to 3
        AddItem(d, {0x75, 0x01, 0x95, 0x03, 0x91, 0x02, 0x75, 0x05, 0x95, 0x01, 0x91, 0x01});
    }
    AddItem(d, {0xc0, 0xc0});
    return d;
}

inline const MouseShape kSixteenButtonMouse{16, true, true};

struct MouseReport
{
    uint16_t buttons = 0; // bit 0 is button 1
    int8_t x = 0, y = 0, wheel = 0, pan = 0;

    std::vector<uint8_t> Bytes(const MouseShape& shape = kSixteenButtonMouse) const
    {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(buttons & 0xff)};
        if (shape.buttons > 8)
            bytes.push_back(static_cast<uint8_t>(buttons >> 8));
        bytes.push_back(static_cast<uint8_t>(x));
        bytes.push_back(static_cast<uint8_t>(y));
        if (shape.wheel)
            bytes.push_back(static_cast<uint8_t>(wheel));
        if (shape.pan)
            bytes.push_back(static_cast<uint8_t>(pan));
        return bytes;
    }
};

// A few hundred reports of a 16-button mouse that each make one frame:
// motion, both wheels, each of the 16 buttons pressed and released, wheels
// turned with a button held. They end with every button released.
inline std::vector<MouseReport> PacedReports()
{
    std::vector<MouseReport> reports;
    for (int i = 0; i < 320; i++) {
        const uint16_t button = static_cast<uint16_t>(1u << (i / 8 % 16));
        MouseReport report;
        switch (i % 8) {
        case 0:
            report.x = static_cast<int8_t>(1 + i % 5), report.y = static_cast<int8_t>(-1 - i % 3);
            break;
        case 1:
            report.wheel = 1;
            break;
        case 2:
            report.wheel = -1;
            break;
        case 3:
            report.pan = i % 16 < 8 ? 1 : -1;
            break;
        case 4:
            report.buttons = button;
            break;
        case 5:
            report.buttons = button, report.wheel = 3, report.x = -2;
            break;
        case 6:
            break; // every button released
        case 7:
            report.wheel = -2, report.pan = 1, report.y = 5;
            break;
        }
        reports.push_back(report);
    }
    return reports;
}

// A boot keyboard: a byte of modifiers, a reserved byte and six keys; its
// output report lights five LEDs.
inline const std::vector<uint8_t> kBootKeyboard = {
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x06, // Usage (Keyboard)
    0xa1, 0x01, // Collection (Application)
    0x05, 0x07, //   Usage Page (Keyboard)
    0x19, 0xe0, //   Usage Minimum (Left Control)
    0x29, 0xe7, //   Usage Maximum (Right GUI)
    0x15, 0x00, //   Logical Minimum (0)
    0x25, 0x01, //   Logical Maximum (1)
    0x75, 0x01, //   Report Size (1)
    0x95, 0x08, //   Report Count (8)
    0x81, 0x02, //   Input (Data, Variable, Absolute)
    0x95, 0x01, //   Report Count (1)
    0x75, 0x08, //   Report Size (8)
    0x81, 0x01, //   Input (Constant)
    0x95, 0x05, //   Report Count (5)
    0x75, 0x01, //   Report Size (1)
    0x05, 0x08, //   Usage Page (LEDs)
    0x19, 0x01, //   Usage Minimum (Num Lock)
    0x29, 0x05, //   Usage Maximum (Kana)
    0x91, 0x02, //   Output (Data, Variable, Absolute)
    0x95, 0x01, //   Report Count (1)
    0x75, 0x03, //   Report Size (3)
    0x91, 0x01, //   Output (Constant)
    0x95, 0x06, //   Report Count (6)
    0x75, 0x08, //   Report Size (8)
    0x15, 0x00, //   Logical Minimum (0)
    0x25, 0x65, //   Logical Maximum (101)
    0x05, 0x07, //   Usage Page (Keyboard)
    0x19, 0x00, //   Usage Minimum (0)
    0x29, 0x65, //   Usage Maximum (101)
    0x81, 0x00, //   Input (Data, Array)
    0xc0,       // End Collection
};

// A touchpad of one finger: a tip switch, in range, and x and y of 12 bits
// each in 16, absolute, in a Finger collection of a Touch Pad.
inline const std::vector<uint8_t> kTouchpadDescriptor = {
    0x05, 0x0d,       // Usage Page (Digitizers)
    0x09, 0x05,       // Usage (Touch Pad)
    0xa1, 0x01,       // Collection (Application)
    0x09, 0x22,       //   Usage (Finger)
    0xa1, 0x00,       //   Collection (Physical)
    0x09, 0x42,       //     Usage (Tip Switch)
    0x09, 0x32,       //     Usage (In Range)
    0x15, 0x00,       //     Logical Minimum (0)
    0x25, 0x01,       //     Logical Maximum (1)
    0x75, 0x01,       //     Report Size (1)
    0x95, 0x02,       //     Report Count (2)
    0x81, 0x02,       //     Input (Data, Variable, Absolute)
    0x95, 0x06,       //     Report Count (6)
    0x81, 0x01,       //     Input (Constant)
    0x05, 0x01,       //     Usage Page (Generic Desktop)
    0x09, 0x30,       //     Usage (X)
    0x09, 0x31,       //     Usage (Y)
    0x26, 0xff, 0x0f, //     Logical Maximum (4095)
    0x75, 0x10,       //     Report Size (16)
    0x95, 0x02,       //     Report Count (2)
    0x81, 0x02,       //     Input (Data, Variable, Absolute)
    0xc0,             //   End Collection
    0xc0,             // End Collection
};

// The boot keyboard's modifier bits.
enum KeyboardModifier : uint8_t
{
    kLeftCtrl = 0x01,
    kLeftShift = 0x02,
    kLeftAlt = 0x04,
    kLeftGui = 0x08,
};

inline std::vector<uint8_t> KeyboardReport(uint8_t modifiers)
{
    return {modifiers, 0, 0, 0, 0, 0, 0, 0};
}

#endif // SPINDREL_HARNESS_KERNEL_HID_DESCRIPTORS_H
