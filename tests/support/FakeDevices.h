// Input devices as real machines have them, for FakeMachine: their names,
// ids, buses, sysfs folders, udev's links and capabilities, as evtest and
// sysfs show them for devices of these kinds.
#ifndef SPINDREL_TEST_FAKE_DEVICES_H
#define SPINDREL_TEST_FAKE_DEVICES_H

#include "support/FakeMachine.h"

#include <linux/input-event-codes.h>
#include <linux/input.h>

#include <vector>

namespace fake {

inline std::vector<unsigned> Range(unsigned first, unsigned last)
{
    std::vector<unsigned> codes;
    for (unsigned code = first; code <= last; code++)
        codes.push_back(code);
    return codes;
}

// A full keyboard's keys: KEY_ESC to KEY_KPDOT and a few of the rest.
inline std::vector<unsigned> KeyboardKeys()
{
    std::vector<unsigned> keys = Range(KEY_ESC, KEY_KPDOT);
    for (unsigned key :
         {KEY_102ND, KEY_F11,      KEY_F12,       KEY_KPENTER,  KEY_RIGHTCTRL, KEY_KPSLASH,
          KEY_SYSRQ, KEY_RIGHTALT, KEY_HOME,      KEY_UP,       KEY_PAGEUP,    KEY_LEFT,
          KEY_RIGHT, KEY_END,      KEY_DOWN,      KEY_PAGEDOWN, KEY_INSERT,    KEY_DELETE,
          KEY_PAUSE, KEY_LEFTMETA, KEY_RIGHTMETA, KEY_COMPOSE})
        keys.push_back(key);
    return keys;
}

inline FakeDevice ClassicMouse()
{
    FakeDevice mouse;
    mouse.name = "Logitech USB Optical Mouse";
    mouse.parent = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:046D:C077.0001/input";
    mouse.vendor = 0x046d;
    mouse.product = 0xc077;
    mouse.phys = "usb-0000:00:14.0-2/input0";
    mouse.codes = {{EV_KEY, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}},
                   {EV_REL, {REL_X, REL_Y, REL_WHEEL}},
                   {EV_MSC, {MSC_SCAN}}};
    mouse.byId = {"usb-Logitech_USB_Optical_Mouse-event-mouse"};
    mouse.byPath = {"pci-0000:00:14.0-usb-0:2:1.0-event-mouse"};
    return mouse;
}

// A gaming mouse: a high-resolution wheel, a classic tilt wheel and eight
// buttons.
inline FakeDevice HighResolutionMouse()
{
    FakeDevice mouse;
    mouse.name = "Logitech G502 HERO Gaming Mouse";
    mouse.parent = "pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/0003:046D:C08B.0002/input";
    mouse.vendor = 0x046d;
    mouse.product = 0xc08b;
    mouse.version = 0x0111;
    mouse.phys = "usb-0000:00:14.0-3/input0";
    mouse.uniq = "1F3C7A5B0E2D";
    mouse.codes = {{EV_KEY, Range(BTN_LEFT, BTN_TASK)},
                   {EV_REL, {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES}},
                   {EV_MSC, {MSC_SCAN}}};
    mouse.byId = {"usb-Logitech_G502_HERO_Gaming_Mouse_1F3C7A5B0E2D-event-mouse"};
    mouse.byPath = {"pci-0000:00:14.0-usb-0:3:1.0-event-mouse"};
    return mouse;
}

// A classic tilt wheel: REL_HWHEEL without high-resolution codes.
inline FakeDevice TiltWheelMouse()
{
    FakeDevice mouse;
    mouse.name = "Microsoft Microsoft 5-Button Mouse with IntelliEye(TM)";
    mouse.parent = "pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/0003:045E:0039.0003/input";
    mouse.vendor = 0x045e;
    mouse.product = 0x0039;
    mouse.phys = "usb-0000:00:14.0-4/input0";
    mouse.codes = {{EV_KEY, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA}},
                   {EV_REL, {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL}},
                   {EV_MSC, {MSC_SCAN}}};
    mouse.byId = {"usb-Microsoft_Microsoft_5-Button_Mouse_with_IntelliEye_TM_-event-mouse"};
    mouse.byPath = {"pci-0000:00:14.0-usb-0:4:1.0-event-mouse"};
    return mouse;
}

// A Bluetooth LE mouse: made by BlueZ through uhid, under virtual/misc, with
// neither a by-id nor a by-path link; its uniq is its address.
inline FakeDevice BluetoothMouse()
{
    FakeDevice mouse;
    mouse.name = "MX Master 3 Mouse";
    mouse.parent = "virtual/misc/uhid/0005:046D:B023.0004/input";
    mouse.bustype = BUS_BLUETOOTH;
    mouse.vendor = 0x046d;
    mouse.product = 0xb023;
    mouse.version = 0x0012;
    mouse.phys = "a0:b1:c2:d3:e4:f5";
    mouse.uniq = "c1:2b:3c:4d:5e:6f";
    mouse.codes = {
        {EV_KEY, Range(BTN_LEFT, BTN_TASK)},
        {EV_REL, {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES}},
        {EV_MSC, {MSC_SCAN}}};
    return mouse;
}

inline FakeDevice Keyboard()
{
    FakeDevice keyboard;
    keyboard.name = "AT Translated Set 2 keyboard";
    keyboard.parent = "platform/i8042/serio0/input";
    keyboard.bustype = BUS_I8042;
    keyboard.vendor = 0x0001;
    keyboard.product = 0x0001;
    keyboard.version = 0xab41;
    keyboard.phys = "isa0060/serio0/input0";
    keyboard.codes = {{EV_KEY, KeyboardKeys()},
                      {EV_MSC, {MSC_SCAN}},
                      {EV_LED, {LED_NUML, LED_CAPSL, LED_SCROLLL}},
                      {EV_REP, {}}};
    keyboard.byPath = {"platform-i8042-serio-0-event-kbd"};
    return keyboard;
}

// A wireless keyboard with a touchpad, one device for both.
inline FakeDevice KeyboardWithTouchpad()
{
    FakeDevice keyboard;
    keyboard.name = "Logitech K400 Plus";
    keyboard.parent = "pci0000:00/0000:00:14.0/usb1/1-5/1-5:1.2/0003:046D:C52B.0005/"
                      "0003:046D:404D.0006/input";
    keyboard.vendor = 0x046d;
    keyboard.product = 0x404d;
    keyboard.phys = "usb-0000:00:14.0-5/input2:1";
    keyboard.uniq = "404d-7a-1b-2c-3d";
    std::vector<unsigned> keys = KeyboardKeys();
    for (unsigned button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        keys.push_back(button);
    keyboard.codes = {{EV_KEY, keys},
                      {EV_REL, {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL}},
                      {EV_MSC, {MSC_SCAN}},
                      {EV_LED, {LED_NUML, LED_CAPSL, LED_SCROLLL}},
                      {EV_REP, {}}};
    keyboard.byId = {"usb-Logitech_USB_Receiver-if02-event-mouse"};
    keyboard.byPath = {"pci-0000:00:14.0-usb-0:5:1.2-event-mouse"};
    return keyboard;
}

// A virtual mouse that uinput made, as spindrel evdev's are: the classic
// mouse's name and ids, under virtual/input.
inline FakeDevice UinputMouse()
{
    FakeDevice mouse = ClassicMouse();
    mouse.parent = "virtual/input";
    mouse.phys = "";
    mouse.byId.clear();
    mouse.byPath.clear();
    return mouse;
}

// A mouse whose name holds every character of a regular expression, on
// Bluetooth without a link.
inline FakeDevice RegexNamedMouse()
{
    FakeDevice mouse = BluetoothMouse();
    mouse.name = "Mouse (v2.0) [BT] *+?^$|{}.\\ 'quoted' \"too\"";
    mouse.parent = "virtual/misc/uhid/0005:1532:0085.0007/input";
    mouse.vendor = 0x1532;
    mouse.product = 0x0085;
    mouse.uniq = "aa:bb:cc:dd:ee:ff";
    mouse.codes[EV_REL] = {REL_X, REL_Y, REL_WHEEL};
    return mouse;
}

// One of two mice of one model without a serial: udev gives both the same
// by-id link, which the later takes over.
inline FakeDevice TwinMouse(int port)
{
    FakeDevice mouse;
    mouse.name = "PixArt USB Optical Mouse";
    const std::string bus = "1-" + std::to_string(port);
    mouse.parent = "pci0000:00/0000:00:14.0/usb1/" + bus + "/" + bus + ":1.0/0003:093A:2510.000" +
                   std::to_string(port) + "/input";
    mouse.vendor = 0x093a;
    mouse.product = 0x2510;
    mouse.phys = "usb-0000:00:14.0-" + std::to_string(port) + "/input0";
    mouse.codes = {{EV_KEY, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}},
                   {EV_REL, {REL_X, REL_Y, REL_WHEEL}},
                   {EV_MSC, {MSC_SCAN}}};
    mouse.byId = {"usb-PixArt_USB_Optical_Mouse-event-mouse"};
    mouse.byPath = {"pci-0000:00:14.0-usb-0:" + std::to_string(port) + ":1.0-event-mouse"};
    return mouse;
}

// Neither mouse nor keyboard.
inline FakeDevice PowerButton()
{
    FakeDevice button;
    button.name = "Power Button";
    button.parent = "LNXSYSTM:00/LNXPWRBN:00/input";
    button.bustype = BUS_HOST;
    button.product = 0x0001;
    button.version = 0x0000;
    button.phys = "LNXPWRBN/button/input0";
    button.codes = {{EV_KEY, {KEY_POWER}}};
    return button;
}

// A touchscreen-like mouse: absolute axes besides a wheel.
inline FakeDevice TabletMouse()
{
    FakeDevice mouse;
    mouse.name = "Wacom Intuos S Pad Mouse";
    mouse.parent = "pci0000:00/0000:00:14.0/usb1/1-6/1-6:1.0/0003:056A:0374.0008/input";
    mouse.vendor = 0x056a;
    mouse.product = 0x0374;
    mouse.phys = "usb-0000:00:14.0-6/input0";
    mouse.properties = {INPUT_PROP_POINTER};
    mouse.codes = {{EV_KEY, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}},
                   {EV_REL, {REL_WHEEL}},
                   {EV_ABS, {ABS_X, ABS_Y, ABS_PRESSURE}},
                   {EV_MSC, {MSC_SERIAL}}};
    mouse.byId = {"usb-Wacom_Co._Ltd._Intuos_S-event-mouse"};
    mouse.byPath = {"pci-0000:00:14.0-usb-0:6:1.0-event-mouse"};
    return mouse;
}

} // namespace fake

#endif // SPINDREL_TEST_FAKE_DEVICES_H
