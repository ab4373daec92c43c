// The daemon's policy over its devices, as a table of what it has, what
// comes and what the settings say, against what it does with each device:
// taken, let go and taken again, rebound to its block, or kept as it runs.
#include "command/LinuxFile.h"
#include "daemon/Placement.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

namespace {

// A mouse, the node of its tilt wheel, another mouse and a keyboard, each
// known by a letter.
const std::map<char, DeviceFacts>& Devices()
{
    // Built once and never changed afterwards, so the pointers Plan takes to the facts in this map
    // stay good for the whole run.
    static const std::map<char, DeviceFacts> devices = [] {
        const auto make = [](const char* node, const char* name, auto change) {
            DeviceFacts facts;
            facts.node = std::string("/dev/input/") + node;
            facts.name = name;
            facts.syspath = std::string("/sys/devices/pci0000:00/usb1/input/") + node;
            // `node + 5` skips the letters of "event", so "event4" gives "input4".
            facts.input = std::string("input") + (node + 5);
            facts.bus = "usb";
            change(facts);
            return facts;
        };
        // M and W are given this same parent and O and K none, though the names of M and W differ.
        const std::string parent = "/sys/devices/pci0000:00/usb1/1-2/1-2:1.0/0003:045E:00D1.0001";
        std::map<char, DeviceFacts> all;
        all['M'] = make("event4", "Desk Mouse", [&](DeviceFacts& f) {
            f.mouse = f.wheel = f.anyWheel = true;
            f.parent = parent;
        });
        all['W'] = make("event5", "Desk Mouse Consumer Control", [&](DeviceFacts& f) {
            f.anyWheel = true;
            f.parent = parent;
        });
        all['O'] = make("event7", "Other Mouse",
                        [](DeviceFacts& f) { f.mouse = f.wheel = f.anyWheel = true; });
        all['K'] = make("event9", "Typing", [](DeviceFacts& f) { f.modifiers = true; });
        return all;
    }();
    return devices;
}

// "top" for the top level, "line N" for a block.
std::string Where(const LinuxFile& file, const DeviceBlock* block)
{
    const std::string text = file.BlockText(block);
    const std::string prefix = "the block on line ";
    if (text.rfind(prefix, 0) != 0)
        return "top";
    return "line " + text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size());
}

// Devices are given as strings of the letters in Devices(), and their order is the order in which
// the planner receives them. A letter in both `gone` and `plugged` stands for a device that was
// forgotten and then came back as new.
struct Row
{
    const char* what;
    const char* before;    // the daemon's devices, placed under the first settings
    const char* gone;      // of those, the ones it forgot since
    const char* plugged;   // the new ones
    const char* settings;  // the first settings
    const char* readAgain; // null: no reload; else the settings read again
    const char* expected;  // each step, in its order: device:move:role:block
};

const char* const kTop = "wheel_speed 2\n";
const char* const kBlock = "wheel_speed 2\n"
                           "device \"Desk Mouse\" {\n"
                           "  wheel_speed 1/2\n"
                           "}\n";
const char* const kIgnored = "device \"Desk Mouse\" {\n"
                             "  ignore yes\n"
                             "}\n";

// Steps are compared in the planner's order, not the order given: "WMKO" comes out as M, O, W, K.
// Where W runs under its mouse's block it reports that block's line, but when the mouse is ignored
// W is left with "top".
const Row kRows[] = {
    {"a start: the mice first, the wheel node with its mouse", "", "", "WMKO", kTop, nullptr,
     "M:take:grab:top O:take:grab:top W:take:grab:top K:take:watch:top"},
    {"a wheel node plugged after its mouse goes with it", "MK", "", "W", kTop, nullptr,
     "M:keep:grab:top K:keep:watch:top W:take:grab:top"},
    {"a mouse plugged after its wheel node takes it along", "WK", "", "M", kTop, nullptr,
     "M:take:grab:top W:again:grab:top K:keep:watch:top"},
    {"a device plugged touches no other: a held step stays held", "MWK", "", "O", kTop, nullptr,
     "M:keep:grab:top O:take:grab:top W:keep:grab:top K:keep:watch:top"},
    {"a mouse whose take failed is placed again, its wheel kept", "MWK", "M", "M", kTop, nullptr,
     "M:take:grab:top W:keep:grab:top K:keep:watch:top"},
    {"a reload: each device runs its block anew, the wheel its mouse's", "MWK", "", "", kTop,
     kBlock, "M:rebind:grab:line 2 W:rebind:grab:line 2 K:rebind:watch:top"},
    {"the same settings read again: every device rebound", "MWK", "", "", kTop, kTop,
     "M:rebind:grab:top W:rebind:grab:top K:rebind:watch:top"},
    {"a reload whose block ignores the mouse lets it and its wheel go", "MWK", "", "", kTop,
     kIgnored, "M:again:leave:line 1 W:again:leave:top K:rebind:watch:top"},
    {"a reload that no longer ignores it takes both again", "MWK", "", "", kIgnored, kTop,
     "M:again:grab:top W:again:grab:top K:rebind:watch:top"},
};

std::string Plan(const Row& row, const DeviceChoices& choices, TempDir& dir)
{
    // The placements in `was` point to blocks of this file, so it has to live until the plan is
    // made, even when a second file replaces it as `now`.
    const LinuxFile first(dir.Write("first.settings", row.settings));
    std::unique_ptr<LinuxFile> again;
    if (row.readAgain != nullptr)
        again = std::make_unique<LinuxFile>(dir.Write("again.settings", row.readAgain));
    const LinuxFile& now = again ? *again : first;
    const auto namer = [](const LinuxFile& file) {
        return [&file](const DeviceBlock* block) { return file.BlockText(block); };
    };

    std::vector<const DeviceFacts*> before;
    for (const char* c = row.before; *c != '\0'; c++)
        before.push_back(&Devices().at(*c));
    // Places the earlier devices under the first settings, giving the state the daemon is in
    // before the change. `was[i]` belongs to `before[i]`.
    const std::vector<Placed> was = PlaceDevices(before, choices, first.Linux(), namer(first));
    std::vector<KnownDevice> known;
    std::string letters;
    for (size_t i = 0; i < before.size(); i++) {
        // Dropping devices shifts positions, so `letters` grows in step with `known`: before
        // "MWK", gone "M" and plugged "M" give "WKM", and a step for device 2 prints as M.
        if (std::string(row.gone).find(row.before[i]) == std::string::npos) {
            known.push_back({before[i], was[i], row.readAgain != nullptr});
            letters += row.before[i];
        }
    }
    for (const char* c = row.plugged; *c != '\0'; c++) {
        // A new device has no earlier placement and is not marked for a reload, even when the
        // settings were read again.
        known.push_back({&Devices().at(*c), std::nullopt, false});
        letters += *c;
    }

    std::ostringstream steps;
    for (const PlacingStep& step : PlanPlacing(known, choices, now.Linux(), namer(now))) {
        // The stream position is 0 only before the first step, so spaces stand between steps and
        // not in front.
        steps << (steps.tellp() > 0 ? " " : "") << letters[step.device] << ':'
              << MoveName(step.move) << ':' << RoleName(step.placed.decision.role) << ':'
              << Where(now, step.placed.block);
    }
    return steps.str();
}

TEST(Placement, WhatTheDaemonDoesWithEachDeviceWhenDevicesComeOrTheSettingsAreReadAgain)
{
    TempDir dir;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        // Empty choices leave the outcome to the device facts and the settings alone.
        EXPECT_EQ(Plan(row, {}, dir), row.expected);
    }
}

TEST(Placement, AMouseNamedWithExcludeIsLeftAndItsWheelNodeWithIt)
{
    TempDir dir;
    const Row start{"", "", "", "WMK", kBlock, nullptr, ""};
    EXPECT_EQ(Plan(start, {{}, {"Desk Mouse"}}, dir),
              "W:take:leave:top M:take:leave:line 2 K:take:watch:top");
}

} // namespace
