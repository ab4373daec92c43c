// The Linux host's reading of a settings file: how a selector names a
// device, which block a device runs and what it takes from the top level,
// what check says of blocks, and that none of it reaches the add-on.
#include "diagnostics/Explanation.h"
#include "diagnostics/RecordText.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "harness/RunCommand.h"
#include "harness/TempDir.h"
#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Feeds settings text through the Linux host's reading and compares what comes out: selectors, the
// record a device gets, the lines check prints, and at the end the output of the real command.
// Most tests wrap their text in Read, which writes it to a temporary file, loads it and builds the
// host over it; they then ask RecordFor or BlockFor about a made-up device. That device is
// kMxMaster, which can be named by name, ids, node or link; tests that need one the ids do not
// take copy it and change its vendor or node. Warnings puts the same loaded file through
// DiagnoseSettings. No input device has to be present for any of this.
const DeviceIdentity kMxMaster{"Logitech MX Master 3",
                               "/dev/input/event5",
                               {"/dev/input/by-id/usb-Logitech_USB_Receiver-if02-event-mouse",
                                "/dev/input/by-path/pci-0000:00:14.0-usb-0:2:1.2-event-mouse"},
                               true,
                               0x046d,
                               0x4082};

// Form and match are checked apart: a text can have a good form and still not take the mouse, as
// event50 does.
TEST(DeviceSelector, TheTextAloneDecidesTheForm)
{
    // The near misses carry the rules. Ids match in either case, names only in the exact case. A
    // node or link matches whole or by its whole last part, so event50 does not take event5, nor
    // does a link with "-other" added. A colon alone does not make ids: the ELAN text is a name.
    // The empty text is a name too, so it has no fault, yet it matches nothing.
    const struct
    {
        const char* text;
        SelectorForm form;
        // Stays false for the Bad rows as well: a text that is no selector must take no device,
        // not every device.
        bool matchesTheMouse;
    } cases[] = {
        {"046d:4082", SelectorForm::Ids, true},
        {"046D:4082", SelectorForm::Ids, true},
        {"046d:c52b", SelectorForm::Ids, false},
        {"/dev/input/event5", SelectorForm::Node, true},
        {"event5", SelectorForm::Node, true},
        {"event50", SelectorForm::Node, false},
        {"/dev/input/by-id/usb-Logitech_USB_Receiver-if02-event-mouse", SelectorForm::Node, true},
        {"usb-Logitech_USB_Receiver-if02-event-mouse", SelectorForm::Node, true},
        {"pci-0000:00:14.0-usb-0:2:1.2-event-mouse", SelectorForm::Node, true},
        {"platform-i8042-serio-1-event-mouse", SelectorForm::Node, false},
        {"usb-Some_Keyboard-event-if01", SelectorForm::Node, false},
        {"/dev/input/by-id/usb-Logitech_USB_Receiver-if02-event-mouse-other", SelectorForm::Node,
         false},
        {"Logitech MX Master 3", SelectorForm::Name, true},
        {"logitech mx master 3", SelectorForm::Name, false},
        {"Mouse-event", SelectorForm::Node, false}, // a link's shape, though no link
        {"ELAN0501:00 04F3:3060 Touchpad", SelectorForm::Name, false},
        {"", SelectorForm::Name, false},
        {"46d:4082", SelectorForm::Bad, false},
        {"04zz:4082", SelectorForm::Bad, false},
        {"046d:40820", SelectorForm::Bad, false},
        {"/dev/event5", SelectorForm::Bad, false},
        {"/dev/input/", SelectorForm::Bad, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Selector selector = ReadSelector(c.text);
        EXPECT_EQ(selector.form, c.form);
        EXPECT_EQ(Matches(selector, kMxMaster), c.matchesTheMouse);
        // A fault text is expected exactly when the form is Bad; a good selector that merely
        // misses the mouse must give an empty one.
        EXPECT_EQ(SelectorFault(selector).empty(), c.form != SelectorForm::Bad);
    }
}

// Covering has a direction: the earlier selector must take whatever the later one could take,
// judged from the two texts without knowing a device.
TEST(DeviceSelector, AnEarlierSelectorCoversThoseItTakesEveryDeviceOf)
{
    // The short event5 covers /dev/input/event5, but not the other way round, since a last part
    // can also fit other paths. A name never covers ids here, even if one device has both, because
    // the texts cannot show it. A bad selector does not cover even its own copy.
    const struct
    {
        const char* earlier;
        const char* later;
        bool covers;
    } cases[] = {
        {"046d:4082", "046D:4082", true},
        {"046d:4082", "046d:4083", false},
        {"event5", "/dev/input/event5", true},
        {"/dev/input/event5", "event5", false},
        {"usb-X-event-mouse", "/dev/input/by-id/usb-X-event-mouse", true},
        {"/dev/input/by-id/usb-X-event-mouse", "/dev/input/by-id/usb-X-event-mouse", true},
        {"Mouse", "Mouse", true},
        {"Mouse", "046d:4082", false},
        {"46d:4082", "46d:4082", false}, // no selector covers nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.earlier) + " before " + c.later);
        const Selector earlier = ReadSelector(c.earlier), later = ReadSelector(c.later);
        EXPECT_EQ(Covers(earlier, later), c.covers);
        // The keys that find a covering block at once say the same.
        const std::vector<std::string> keys = CoveredKeys(later);
        // An empty CoverKey means the earlier selector covers nothing, so it is ruled out before
        // the search; the lookup by keys must then agree with Covers on every row.
        EXPECT_EQ(!CoverKey(earlier).empty() &&
                      std::find(keys.begin(), keys.end(), CoverKey(earlier)) != keys.end(),
                  c.covers);
    }
}

// A file loaded as the command loads it, read the Linux host's way.
struct Read
{
    // Members are initialised in the order they are declared, not as written here: dir must exist
    // before file is written into it, and host needs the handle of the loaded file. Destruction
    // runs backwards, so the host goes first and the directory last. Reordering the members breaks
    // both.
    explicit Read(const std::string& text) : file(dir.Write("spindrel.settings", text)) {}
    TempDir dir;
    LoadedFilter file;
    LinuxSettings host{file.Source().Handle()};
};

// A block's own keys over the top level's, key by key: a block's
// wheel_speed is both axes' speed, over a top-level horizontal_wheel_speed,
// and a yes/no key alone is yes.
TEST(LinuxSettings, ABlocksOwnKeysReadOverTheTopLevelKeyByKey)
{
    // Third row: the top level's 2 sets both axes and the block changes only the horizontal one,
    // giving 2/1 and 1/4. Sixth row: a block that sets only ignore still takes
    // high_resolution_wheel no from above. Last row: ignore is the exception, as a top-level yes
    // does not pass into the block.
    const struct
    {
        const char* top;
        const char* block;
        // Numerator, then denominator: 1/2 is {1, 2} and a plain 3 is {3, 1}.
        WheelSpeed vertical, horizontal;
        bool highResolution, ignore;
    } cases[] = {
        {"horizontal_wheel_speed 3\n", "wheel_speed 1/2\n", {1, 2}, {1, 2}, true, false},
        {"horizontal_wheel_speed 3\n",
         "wheel_speed 1/2\nhorizontal_wheel_speed 2\n",
         {1, 2},
         {2, 1},
         true,
         false},
        {"wheel_speed 2\n", "horizontal_wheel_speed 1/4\n", {2, 1}, {1, 4}, true, false},
        {"wheel_speed 2\nhorizontal_wheel_speed 3\n",
         "invert_vertical yes\n",
         {2, 1},
         {3, 1},
         true,
         false},
        {"high_resolution_wheel no\n", "high_resolution_wheel\n", {1, 1}, {1, 1}, true, false},
        {"high_resolution_wheel no\n", "ignore\n", {1, 1}, {1, 1}, false, true},
        {"ignore yes\n", "wheel_speed 1\n", {1, 1}, {1, 1}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.top) + "device { " + c.block + "}");
        const Read read(std::string(c.top) + "device 046d:4082 {\n" + c.block + "}\n");
        const HostRecord& record = read.host.RecordFor(kMxMaster);
        // Without this, a block that failed to match would hand back the top-level record, and
        // rows where both levels agree could pass for the wrong reason.
        ASSERT_TRUE(record.inBlock);
        EXPECT_EQ(record.wheel.vertical, c.vertical);
        EXPECT_EQ(record.wheel.horizontal, c.horizontal);
        EXPECT_EQ(record.wheel.highResolution, c.highResolution);
        EXPECT_EQ(record.ignore, c.ignore);
    }
}

TEST(LinuxSettings, ADeviceRunsTheFirstBlockThatNamesItOverTheTopLevel)
{
    // The mouse fits two of the three blocks: the second by the last of its two selectors, the
    // third by its node. Order in the file decides between them, so the third block's ignore must
    // not show in the mouse's record.
    const Read read("wheel_speed 2\n"
                    "horizontal_wheel_speed 3\n"
                    "invert_vertical yes\n"
                    "speedup_factor 5\n"
                    "device \"Other Mouse\" {\n  wheel_speed 1/4\n}\n"
                    "device 046d:c52b 046d:4082 {\n"
                    "  wheel_speed 0.35\n"
                    "  invert_vertical no\n"
                    "  speedup_factor abc\n"
                    "  high_resolution_wheel off\n"
                    "}\n"
                    "device event5 {\n  ignore yes\n}\n");
    const LinuxSettings& host = read.host;
    // An assertion rather than an expectation, because the blocks are indexed below.
    ASSERT_EQ(host.Blocks().size(), 3u);
    const HostRecord& top = host.TopLevel();
    EXPECT_FALSE(top.inBlock);
    EXPECT_EQ(top.wheel.vertical, (WheelSpeed{2, 1}));
    EXPECT_EQ(top.wheel.horizontal, (WheelSpeed{3, 1}));
    EXPECT_TRUE(top.filter.invert_vertical);

    EXPECT_EQ(host.BlockFor(kMxMaster), host.Blocks()[1].get()) << "the first that names it";
    const HostRecord& mouse = host.RecordFor(kMxMaster);
    EXPECT_TRUE(mouse.inBlock);
    // 0.35 is kept as an exact fraction in lowest terms: 35/100 becomes 7/20.
    EXPECT_EQ(mouse.wheel.vertical, (WheelSpeed{7, 20}));
    EXPECT_EQ(mouse.wheel.horizontal, (WheelSpeed{7, 20}))
        << "a block's wheel_speed is over the top level's horizontal_wheel_speed";
    EXPECT_FALSE(mouse.filter.invert_vertical);
    EXPECT_EQ(mouse.filter.speedup_factor, 5u)
        << "a value that does not read leaves the key to the top level";
    EXPECT_FALSE(mouse.wheel.highResolution);
    EXPECT_FALSE(mouse.ignore);
    // The unset value is NaN, which is unequal even to itself, so an equality check could not be
    // used here.
    EXPECT_TRUE(std::isnan(mouse.filter.y2_up)) << "the Linux defaults, in a block too";

    // With vendor 1234 neither pair of ids in the second block fits any more, and the node event5
    // leaves only the third block.
    DeviceIdentity other = kMxMaster;
    other.vendor = 0x1234;
    EXPECT_EQ(host.BlockFor(other), host.Blocks()[2].get());
    EXPECT_TRUE(host.RecordFor(other).ignore);
    EXPECT_EQ(host.RecordFor(other).wheel.horizontal, (WheelSpeed{3, 1}))
        << "what a block leaves out is the top level's";
    EXPECT_EQ(host.RecordFor(other).filter.speedup_factor, 5u);
    other.node = "/dev/input/event6";
    EXPECT_EQ(host.BlockFor(other), nullptr);
    // Addresses are compared: a device that no block names gets the top-level record itself, not
    // an equal copy.
    EXPECT_EQ(&host.RecordFor(other), &top);
}

TEST(LinuxSettings, APatternInABlockSwitchesDetectionOnForItAlone)
{
    // One pattern key in the block is enough to switch its detection on. The pattern keys it
    // leaves out then hold the add-on's defaults, not the NaN a block without patterns has, while
    // the top level stays off.
    const Read read("device 046d:4082 {\n  y2_up 2\n}\n");
    EXPECT_TRUE(read.host.TopLevel().detectionOff);
    const HostRecord& mouse = read.host.RecordFor(kMxMaster);
    EXPECT_FALSE(mouse.detectionOff);
    EXPECT_EQ(mouse.filter.y2_up, 2.0f);
    EXPECT_EQ(mouse.filter.y2_down, 2.0f) << "the keys left out keep the add-on's defaults";
}

TEST(LinuxSettings, IgnoreIsReadInBlocksOnly)
{
    // The empty block matters: it takes everything it can from the top level, and ignore must
    // still be false there.
    const Read read("ignore yes\ndevice 046d:4082 {\n}\n");
    EXPECT_FALSE(read.host.TopLevel().ignore);
    EXPECT_FALSE(read.host.RecordFor(kMxMaster).ignore);
}

TEST(LinuxSettings, AccelerationAndDebounceAreOffUnlessSetAndAFaultInABlockLeavesThemToTheTopLevel)
{
    // Three blocks, three outcomes: the first switches both features off, the second has a fault
    // in each value (speed 4 comes after 8, and 500 ms is above the limit of 200), and the third
    // gives a good curve and leaves the debounce out.
    const Read read("wheel_acceleration on\nwheel_debounce 60\n"
                    "device 046d:4082 {\n  wheel_acceleration off\n  wheel_debounce off\n}\n"
                    "device event5 {\n  wheel_acceleration 8:1 4:2\n  wheel_debounce 500\n}\n"
                    "device event6 {\n  wheel_acceleration 8:1 20:3/2\n}\n");
    const LinuxSettings& host = read.host;
    const WheelShape& top = host.TopLevel().wheel;
    // Curves are compared through their text, which also makes a failure readable.
    EXPECT_EQ(WheelCurveText(top.curve), WheelCurveText(BuiltInCurve()));
    EXPECT_EQ(top.debounce, 60u);
    const WheelShape& undone = host.RecordFor(kMxMaster).wheel;
    EXPECT_FALSE(undone.curve.IsOn()) << "off in a block undoes the top level's";
    EXPECT_EQ(undone.debounce, 0u);
    // The changed vendor keeps this device out of the ids block, so its node alone picks the
    // block: event5 here, event6 further down.
    DeviceIdentity other = kMxMaster;
    other.vendor = 0x1234;
    other.node = "/dev/input/event5";
    const HostRecord& faulty = host.RecordFor(other);
    EXPECT_EQ(WheelCurveText(faulty.wheel.curve), WheelCurveText(BuiltInCurve()))
        << "a curve at fault in a block is the top level's";
    EXPECT_EQ(faulty.wheel.debounce, 60u);
    // Stops the test before the next check follows the pointer.
    ASSERT_NE(faulty.keys[kWheelDebounce].parameter, nullptr);
    // Index 1 is the second top-level line, wheel_debounce 60, counted from 0. The record thus
    // remembers which line gave the value, not only the value.
    EXPECT_EQ(faulty.keys[kWheelDebounce].parameter->name,
              read.file.Source().Handle()->parameters[1].name)
        << "read from the top level's line";
    // The same two faults with no level above to fall back on: the features end up off, and the
    // record keeps the kind of each fault.
    const Read topFaults("wheel_acceleration 8:1 4:2\nwheel_debounce 500\n");
    EXPECT_FALSE(topFaults.host.TopLevel().wheel.curve.IsOn()) << "at the top level, off";
    EXPECT_EQ(topFaults.host.TopLevel().wheel.debounce, 0u);
    EXPECT_EQ(topFaults.host.TopLevel().keys[kWheelAcceleration].curve.kind, CurveFault::NotAbove);
    EXPECT_EQ(topFaults.host.TopLevel().keys[kWheelDebounce].window, WindowFault::OutOfRange);
    other.node = "/dev/input/event6";
    // The gain written as 3/2 comes back as the decimal 1.5, so this text is the normal form and
    // not a copy of the input.
    EXPECT_EQ(WheelCurveText(host.RecordFor(other).wheel.curve), "8:1 20:1.5");
    EXPECT_EQ(host.RecordFor(other).wheel.debounce, 60u) << "what the block leaves out";
    // The temporary Read lives until the end of the whole expression, so the reference taken from
    // its host is still good when IsFelt runs.
    EXPECT_FALSE(Read("# nothing\n").host.TopLevel().wheel.IsFelt());
}

// Every field of the record, as explain --json shows it.
std::string Fields(const Spindrel& filter)
{
    // Keys for which HasField is false have no value in the filter and are skipped. Each value is
    // written with its key's name, so a mismatch shows which setting differs.
    std::string fields;
    for (const SettingKey& key : kSettingKeys) {
        if (HasField(key))
            fields += std::string(key.name) + "=" + FieldJson(filter, key) + " ";
    }
    return fields;
}

TEST(LinuxSettings, TheAddOnReadsAFileAsItDidWithoutTheBlocksAndTheLinuxKeys)
{
    // Each pair is one file with the Linux parts and the same file with them cut out. In the last
    // pair the bare speedup_factor stays in both, so the add-on must treat a key without a value
    // alike whether or not a block stands before it.
    const struct
    {
        const char* with;
        const char* without;
    } cases[] = {
        {"invert_vertical yes\nwheel_speed 1/2\ndevice 046d:4082 {\n  invert_vertical no\n"
         "  speedup_factor 9\n}\n",
         "invert_vertical yes\n"},
        {"device x {\n  toggle_wheels yes\n}\nhigh_resolution_wheel no\nignore yes\n"
         "horizontal_wheel_speed 3\ny2_up 4\n",
         "y2_up 4\n"},
        {"speedup_factor 3\ndevice {\n  speedup_factor 4\n}\nspeedup_factor\n",
         "speedup_factor 3\nspeedup_factor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.with);
        TempDir dir;
        // Both files share one directory, so they need different names or the second would replace
        // the first.
        const std::unique_ptr<Spindrel> with = FilterFromFile(dir.Write("with", c.with).c_str());
        const std::unique_ptr<Spindrel> without =
            FilterFromFile(dir.Write("without", c.without).c_str());
        EXPECT_EQ(Fields(*with), Fields(*without));
    }
}

// What check says of a file, as "LINE:COL: MESSAGE" lines, warnings alone.
std::vector<std::string> Warnings(const std::string& text, bool host = true)
{
    // The host is built either way; a false second argument only keeps it from DiagnoseSettings,
    // which then checks the file as the add-on does.
    const Read read(text);
    std::vector<std::string> said;
    for (const Diagnostic& d : DiagnoseSettings(read.file, host ? &read.host : nullptr)) {
        const Place place = read.file.Source().PlaceAt(d.offset);
        // Notes get a prefix and other severities do not, so comparing the lines also compares
        // whether each is a note.
        said.push_back(std::to_string(place.line) + ":" + std::to_string(place.column) + ": " +
                       (d.severity == Severity::Note ? "note: " : "") + d.message);
    }
    return said;
}

// A file of many blocks naming one device: twenty are told, then a count.
TEST(LinuxDiagnostics, BlocksThatCanNeverApplyAreToldTwentyThenCounted)
{
    std::string text;
    for (int i = 0; i < 1500; i++)
        text += "device 046d:4082 {\n}\n";
    const std::vector<std::string> said = Warnings(text);
    ASSERT_EQ(said.size(), 21u);
    EXPECT_EQ(said[0], "3:1: this block can never apply: an earlier block takes every device it "
                       "names (the block on line 1)");
    EXPECT_EQ(said[19].rfind("41:1: this block can never apply", 0), 0u) << said[19];
    EXPECT_EQ(said[20], "43:1: 1479 more blocks, from this one on, can never apply: earlier "
                        "blocks take every device they name");
}

TEST(LinuxDiagnostics, CheckTellsEachFaultOfABlockWhereItIs)
{
    const struct
    {
        const char* what;
        const char* text;
        // The complete list in order: an extra, missing or reordered message fails the row, and
        // the good file must give none.
        std::vector<std::string> said;
    } cases[] = {
        {"good",
         "wheel_speed 0.35\ndevice \"MX Master 3\" 046d:4082 {\n  wheel_speed 1/2\n"
         "  invert_horizontal yes\n  ignore no\n}\n",
         {}},
        {"bad ids",
         "device 46d:4082 {\n}\n",
         {"1:8: \"46d:4082\" is no selector: not ids: ids are four hexadecimal digits, a colon "
          "and four more, as 046d:c52b; it matches no device"}},
        {"a nested block",
         "device event3 {\n  device event4 {\n    wheel_speed 2\n  }\n}\n",
         {"2:3: blocks do not nest: this device block is ignored"}},
        {"an unknown key in a block",
         "device event3 {\n  wheel_sped 2\n}\n",
         {"2:3: unknown key \"wheel_sped\" is ignored in a device block; did you mean "
          "wheel_speed?"}},
        {"a block that can never apply",
         "device 046d:4082 event3 {\n}\ndevice /dev/input/event3 046D:4082 {\n}\n",
         {"3:1: this block can never apply: an earlier block takes every device it names (the "
          "block on line 1)"}},
        {"a block of no selector",
         "device {\n}\n",
         {"1:1: this device block names no device, so it applies to none (a device is a name, "
          "ids as VVVV:PPPP, or a node or a link under /dev/input/by-id or by-path, whole or by "
          "its last part)"}},
        {"speeds that do not read",
         "wheel_speed 1/3000000\ndevice event3 {\n  horizontal_wheel_speed 0.33333\n"
         "  wheel_speed\n}\n",
         {"1:13: \"1/3000000\" has a denominator above 10000: a speed is a decimal of at most 4 "
          "places (0.35) or a fraction (7/20), from 1/64 to 64; wheel_speed stays 1",
          "3:26: \"0.33333\" has more than 4 places after the point (a fraction is exact): a "
          "speed is a decimal of at most 4 places (0.35) or a fraction (7/20), from 1/64 to 64; "
          "the block leaves horizontal_wheel_speed to the top level: 1",
          "4:3: wheel_speed needs a value, a decimal of at most 4 places (0.35) or a fraction "
          "(7/20), from 1/64 to 64; the block leaves wheel_speed to the top level: 1"}},
        {"the add-on's faults in a block",
         "speedup_factor 5\ndevice event3 {\n  speedup_factor 3x\n  toggle_wheels yes\n"
         "  toggle_wheels no\n}\n",
         {"3:18: \"3x\" is not a number; the block leaves speedup_factor to the top level: 5",
          "4:3: toggle_wheels is given again on line 5, which counts; this one is ignored"}},
        {"curves and windows that do not read",
         "wheel_acceleration 8:1 8:2\nwheel_debounce 0\ndevice event3 {\n"
         "  wheel_acceleration 8 1 20\n  wheel_debounce\n  wheel_acceleration 5:99\n}\n",
         {"1:24: point 2, \"8:2\": its speed is not above the speed of the point before it; "
          "wheel_acceleration stays off",
          "2:16: \"0\" is not a window: it is off, or whole milliseconds from 1 to 200; "
          "wheel_debounce stays off",
          "4:3: wheel_acceleration is given again on line 6, which counts; this one is ignored",
          "5:3: wheel_debounce needs a value, off, or whole milliseconds from 1 to 200; "
          "the block leaves wheel_debounce to the top level: off",
          "6:22: point 1, \"5:99\": its gain is out of range; a gain is a decimal of at most 4 "
          "places (0.35) or a fraction (7/20), from 1/64 to 64; the block leaves "
          "wheel_acceleration to the top level: off"}},
        {"points written as numbers apart",
         "wheel_acceleration 8 1 20\n",
         {"1:20: point 1, \"8\", is not SPEED:GAIN, one word, as 8:1 (the values are numbers "
          "apart, and an odd number of them, 3: write each point as SPEED:GAIN); "
          "wheel_acceleration stays off"}},
        {"ignore at the top level",
         "ignore yes\n",
         {"1:1: ignore is read only in a device block: here it has no effect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Warnings(c.text), c.said);
    }
}

TEST(LinuxDiagnostics, TheAddOnsCheckNotesTheLinuxHostsPartsOnce)
{
    // Three Linux parts, a key, a block and ignore, give one note, placed at the first of them.
    // The 3x inside the block is not told, since the add-on does not read it.
    EXPECT_EQ(Warnings("wheel_speed 2\ndevice event3 {\n  speedup_factor 3x\n}\nignore\n", false),
              (std::vector<std::string>{
                  "1:1: note: the device blocks and the keys wheel_speed, "
                  "horizontal_wheel_speed, high_resolution_wheel, wheel_acceleration, "
                  "wheel_debounce and ignore are read by the "
                  "Linux host only; the add-on ignores them"}));
    EXPECT_EQ(Warnings("invert_vertical yes\n", false), (std::vector<std::string>{}));
    // A block that is not a device block is no Linux part: it gets the ordinary unknown-key
    // warning, and the key inside it gets its own.
    EXPECT_EQ(Warnings("mouse {\n  invert_vertical yes\n}\n", false),
              (std::vector<std::string>{
                  "1:1: unknown key \"mouse\" is ignored",
                  "2:3: invert_vertical inside a block is never read: only top-level keys "
                  "count"}));
}

// explain --device for a device that is not plugged in: the blocks are
// matched by the selectors of its form only.
TEST(LinuxExplain, ADeviceNotPluggedInIsMatchedByItsForm)
{
    TempDir dir;
    const std::string file =
        dir.Write("spindrel.settings", "wheel_speed 2\n"
                                       "device \"Trackball\" {\n  wheel_speed 1/2\n}\n"
                                       "device 046d:4082 {\n  wheel_speed 3\n}\n"
                                       "device usb-X-event-mouse {\n  wheel_speed 4\n}\n");
    const struct
    {
        const char* device;
        const char* speed;
        const char* note;
    } cases[] = {
        {"Trackball", "1/2 (0.5)",
         "the blocks' names are matched against it: spindrel daemon "
         "would run the block on line 2 (device \"Trackball\")"},
        {"046D:4082", "3",
         "the blocks' ids are matched against it: spindrel daemon would run "
         "the block on line 5 (device \"046d:4082\")"},
        {"/dev/input/by-id/usb-X-event-mouse", "4",
         "the blocks' nodes and links are matched against it: spindrel daemon would run the "
         "block on line 8 (device \"usb-X-event-mouse\")"},
        {"Mouse", "2", "spindrel daemon would run the top-level settings for it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Device and path are quoted because they pass through a shell, and 2>&1 joins both
        // streams so the searches below need not know which one carries the note.
        const CommandResult result =
            RunCommand(std::string(SPINDREL_COMMAND) + " explain --device " +
                       ShellQuoted(c.device) + " " + ShellQuoted(file) + " 2>&1");
        // A device that is not plugged in is no error for explain: it answers from the file and
        // exits with 0.
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("names no device plugged in now"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(c.note), std::string::npos) << result.out;
        // The run of spaces is part of the text searched for, so a change to the width of the key
        // column in explain's output has to be made here too.
        EXPECT_NE(result.out.find(std::string("wheel_speed             ") + c.speed),
                  std::string::npos)
            << result.out;
    }
}

} // namespace
