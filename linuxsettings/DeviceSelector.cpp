/*
 * Decides from a selector's text which form it has, then compares it with devices and with other
 * selectors. ReadSelector does the sorting once, and the later functions go by the form, the ids
 * and the whole flag it stored. Covers states the rule of one selector making another useless,
 * while CoverKey and CoveredKeys express the same rule as strings to look up. A change to one of
 * these three has to be made in the others too.
 */
#include "linuxsettings/DeviceSelector.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

const char* const kWaysToNameADevice = "a name, ids as VVVV:PPPP, or a node or a link under "
                                       "/dev/input/by-id or by-path, whole or by its last part";

namespace {

const char kInputFolder[] = "/dev/input/";

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The cast matters for names with bytes above 127: isspace is undefined for a negative char.
bool HasSpace(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

bool IsHexadecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

bool IsWord(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

// The size is tested first, which keeps text[4] and both substrings in range.
bool IsIds(const std::string& text)
{
    return text.size() == 9 && text[4] == ':' && IsHexadecimal(text.substr(0, 4)) &&
           IsHexadecimal(text.substr(5));
}

// The last part of an event node ("event3") or of a link udev makes to one:
// by 60-persistent-input.rules, these end in "-event", "-event-" and the
// input class ("-event-mouse"), or "-event-if" and an interface number.
bool IsLastPartOfNode(const std::string& text)
{
    if (text.empty() || HasSpace(text) || text.find('/') != std::string::npos)
        return false;
    // The size test keeps out a bare "event", whose empty rest would pass all_of.
    if (StartsWith(text, "event") && text.size() > 5 &&
        std::all_of(text.begin() + 5, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    // The last "-event" counts, and something must stand before it. "usb-X-event-mouse" leaves
    // "-mouse" and "usb-X-event-if01" leaves "-if01", which pass; "usb-X-events" leaves "s", which
    // does not.
    const size_t event = text.rfind("-event");
    if (event == std::string::npos || event == 0)
        return false;
    const std::string rest = text.substr(event + 6);
    return rest.empty() || (rest[0] == '-' && IsWord(rest.substr(1)));
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string LastPart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool LooksLikeIds(const std::string& text)
{
    return std::count(text.begin(), text.end(), ':') == 1 && !HasSpace(text);
}

} // namespace

// The order of the tests decides the form. Well-formed ids must be taken before LooksLikeIds,
// which would call them Bad, and paths in the input folder before the test for any other "/".
// "/dev/input/" alone names nothing in the folder and ends as Bad.
Selector ReadSelector(const std::string& text)
{
    Selector selector{text, SelectorForm::Name};
    if (IsIds(text)) {
        selector.form = SelectorForm::Ids;
        // Four hexadecimal digits are at most 0xFFFF, so the cast loses nothing.
        selector.vendor =
            static_cast<uint16_t>(std::strtoul(text.substr(0, 4).c_str(), nullptr, 16));
        selector.product = static_cast<uint16_t>(std::strtoul(text.substr(5).c_str(), nullptr, 16));
    } else if (StartsWith(text, kInputFolder) && text.size() > sizeof kInputFolder - 1) {
        selector.form = SelectorForm::Node;
        selector.whole = true;
    } else if (IsLastPartOfNode(text)) {
        selector.form = SelectorForm::Node;
    } else if (StartsWith(text, "/") || LooksLikeIds(text)) {
        selector.form = SelectorForm::Bad;
    }
    return selector;
}

std::string SelectorFault(const Selector& selector)
{
    if (selector.form != SelectorForm::Bad)
        return "";
    // A text such as "/a:b" is Bad on both counts; the path is the reason given.
    if (StartsWith(selector.text, "/"))
        return "a path outside " + std::string(kInputFolder) +
               ", where every node and link of an input device is";
    return "not ids: ids are four hexadecimal digits, a colon and four more, as 046d:c52b";
}

const char* SelectorFormPlural(SelectorForm form)
{
    switch (form) {
    case SelectorForm::Ids:
        return "ids";
    case SelectorForm::Node:
        return "nodes and links";
    case SelectorForm::Name:
    case SelectorForm::Bad:
        break;
    }
    return "names";
}

bool Matches(const Selector& selector, const DeviceIdentity& device)
{
    switch (selector.form) {
    case SelectorForm::Ids:
        // Without hasIds, a device that has no ids and keeps the zeros would match "0000:0000".
        return device.hasIds && device.vendor == selector.vendor &&
               device.product == selector.product;
    case SelectorForm::Name:
        return device.name == selector.text;
    case SelectorForm::Node: {
        // Paths are compared as text, and no link is resolved: a link matches only if it is in the
        // device's list.
        const auto named = [&selector](const std::string& path) {
            return !path.empty() &&
                   (selector.whole ? path == selector.text : LastPart(path) == selector.text);
        };
        return named(device.node) || std::any_of(device.links.begin(), device.links.end(), named);
    }
    case SelectorForm::Bad:
        break;
    }
    return false;
}

std::string CoverKey(const Selector& earlier)
{
    switch (earlier.form) {
    case SelectorForm::Bad:
        return "";
    case SelectorForm::Ids:
        // The numbers, not the text, make the key, so "046d:c52b" and "046D:C52B" both give "ids
        // 1133:50475".
        return "ids " + std::to_string(earlier.vendor) + ":" + std::to_string(earlier.product);
    case SelectorForm::Node:
        return (earlier.whole ? "node " : "part ") + earlier.text;
    default:
        // The form's number in front keeps a name from equalling a key of another form, even a
        // device called "part event3".
        return std::to_string(static_cast<int>(earlier.form)) + " " + earlier.text;
    }
}

std::vector<std::string> CoveredKeys(const Selector& later)
{
    if (later.form == SelectorForm::Bad)
        return {};
    // A node is covered by its whole path, or by its last part.
    if (later.form == SelectorForm::Node && later.whole)
        return {"node " + later.text, "part " + LastPart(later.text)};
    return {CoverKey(later)};
}

bool Covers(const Selector& earlier, const Selector& later)
{
    // Selectors of different forms are not compared: whether a name and ids mean one device cannot
    // be told from their texts.
    if (earlier.form != later.form || earlier.form == SelectorForm::Bad)
        return false;
    switch (earlier.form) {
    case SelectorForm::Ids:
        return earlier.vendor == later.vendor && earlier.product == later.product;
    case SelectorForm::Node:
        // An earlier "event3" covers both "event3" and "/dev/input/event3", but the whole path
        // does not cover the last part, which could also fit a path in another folder.
        return earlier.whole ? later.whole && earlier.text == later.text
                             : LastPart(later.text) == earlier.text;
    default:
        return earlier.text == later.text;
    }
}
