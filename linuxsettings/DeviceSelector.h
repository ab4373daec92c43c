// How the Linux host names a device, in a settings file's device blocks and
// in the daemon's --device and --exclude: a selector, whose form is decided
// by its text alone, as the settings tree keeps no quoting.
//
//   ids   four hexadecimal digits, a colon and four more: "046d:c52b", in
//         either case
//   node  a node or a link under /dev/input/by-id or by-path, named whole
//         ("/dev/input/event3") or by its last part: "event3", or a link's
//         as udev makes them, ending in "-event" or "-event-" and a word
//         ("usb-Logitech_USB_Receiver-if01-event-mouse")
//   name  any other text: the device's exact name
//
// A text of one colon and no white space that is not ids ("46d:4082"), and a
// path outside /dev/input/, are no selector: they match nothing.
#ifndef SPINDREL_DEVICE_SELECTOR_H
#define SPINDREL_DEVICE_SELECTOR_H

#include <cstdint>
#include <string>
#include <vector>

// A device as selectors see it.
struct DeviceIdentity
{
    std::string name;
    std::string node;               // "/dev/input/event3"
    std::vector<std::string> links; // whole paths under /dev/input/by-id and by-path
    bool hasIds = true;
    uint16_t vendor = 0, product = 0;
};

enum class SelectorForm
{
    Ids,
    Node,
    Name,
    Bad
};

struct Selector
{
    std::string text;
    SelectorForm form;
    uint16_t vendor = 0, product = 0; // for Ids
    bool whole = false;               // for Node: a whole path, not a last part
};

Selector ReadSelector(const std::string& text);

// Why a Bad selector is none, for check and usage errors.
std::string SelectorFault(const Selector& selector);

// "a name, ids as VVVV:PPPP, or a node or a link under /dev/input/by-id or
// by-path, whole or by its last part": for messages and the help.
extern const char* const kWaysToNameADevice;

// "ids", "nodes and links" or "names": what selectors of the form name.
const char* SelectorFormPlural(SelectorForm form);

bool Matches(const Selector& selector, const DeviceIdentity& device);

// What an earlier selector covers, as a key, and the keys of what would
// cover a later one: Covers(earlier, later) exactly when CoverKey(earlier)
// is one of CoveredKeys(later). For finding, among many blocks, the first
// that covers a selector without trying each. "" and none for a Bad one.
std::string CoverKey(const Selector& earlier);
std::vector<std::string> CoveredKeys(const Selector& later);

// Whether every device earlier matches, later matches too: later is of no
// use after it.
bool Covers(const Selector& earlier, const Selector& later);

#endif // SPINDREL_DEVICE_SELECTOR_H
