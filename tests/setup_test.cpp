// spindrel setup on fake machines (support/FakeMachine.h): the files it
// writes are read back as udevmon and uinput read them: the configuration
// with yaml-cpp, each DEVICE selector matched as udevmon matches it, each
// stored description's names looked up with libevdev's own tables, and the
// descriptions read by the real uinput -c of interception-tools.
#include "harness/TempDir.h"
#include "support/FakeDevices.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <yaml-cpp/yaml.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kCommand = SPINDREL_COMMAND;
// Both paths lack a leading slash on purpose: joining an absolute path to the root with operator/
// would drop the root and reach the machine's real /etc.
const char kConfig[] = "etc/interception/udevmon.d/spindrel.yaml";
const char kSettings[] = "etc/interception/spindrel.settings";

// Gives the whole file byte for byte, or an empty string when it cannot be opened. A caller that
// must tell a missing file from an empty one has to check for existence itself.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two output streams are kept apart, so that a test can require a message on the stream where
// it belongs.
struct SetupResult
{
    int status;
    std::string out;
    std::string err;
};

// A device of the fake machine as udevmon sees it: what its selectors match.
struct SeenDevice
{
    std::string node;
    FakeDevice device;
    // Empty until SetupTest::Devices() fills it from the tree.
    std::vector<std::string> links; // whole paths, as udev lists them
};

// Every file under a folder with its bytes, to tell whether a run changed
// anything.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // Keys are paths relative to the root. Only regular files are recorded, so a folder that is
    // created or left behind empty makes no difference between two snapshots.
    std::map<std::string, std::string> files;
    if (!fs::exists(root))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // is_regular_file() follows links, so the second test is needed to leave out links that
        // lead to regular files.
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().lexically_relative(root).string()] = ReadFile(entry.path());
    }
    return files;
}

// Gives each test an empty fake machine in a temporary folder. A test adds its devices first, then
// runs setup with that folder as its root, and then inspects the exit status, the two outputs and
// the files left in the tree.
class SetupTest : public testing::Test
{
  protected:
    SetupTest() : fMachine(fs::path(fTemp.Path("machine"))) {}

    // Puts the device into the fake tree and returns its node, by which the tests identify it from
    // then on.
    std::string Add(const FakeDevice& device)
    {
        const std::string node = fMachine.Add(device);
        // A device under virtual/input exists in the tree, where setup can come across it, but is
        // not among those the selectors are matched against.
        if (device.parent.rfind("virtual/input", 0) != 0)
            fDevices.push_back({node, device, {}});
        return node;
    }

    // Reads udev's links back from the tree once every device is there: a
    // later device of a link has taken it over.
    const std::vector<SeenDevice>& Devices()
    {
        // Starts from empty lists on every call, so calling this again after another Add() gives
        // the links as they are then, without duplicates.
        for (SeenDevice& seen : fDevices) {
            seen.links.clear();
            for (const char* folder : {"by-id", "by-path"}) {
                const fs::path dir = fMachine.Root() / "dev/input" / folder;
                if (!fs::exists(dir))
                    continue;
                std::vector<std::string> names;
                for (const fs::directory_entry& link : fs::directory_iterator(dir)) {
                    // Only the last part of the link's target is compared, which makes it
                    // irrelevant whether the link is relative: ../event3 and /dev/input/event3
                    // both name /dev/input/event3.
                    if ("/dev/input/" + fs::read_symlink(link.path()).filename().string() ==
                        seen.node)
                        names.push_back(link.path().filename().string());
                }
                // A directory is listed in no fixed order; sorting keeps the links the same from
                // run to run.
                std::sort(names.begin(), names.end());
                for (const std::string& name : names)
                    seen.links.push_back(std::string("/dev/input/") + folder + "/" + name);
            }
        }
        return fDevices;
    }

    // Runs the real command through the shell, with its error output sent to a file that the next
    // run overwrites. The arguments are pasted in as they stand, so a caller has to quote any
    // value that contains spaces or other characters special to the shell.
    SetupResult RunSetup(const std::string& arguments = "")
    {
        const std::string err = fTemp.Path("stderr");
        const CommandResult run =
            RunCommand(kCommand + " setup --root " + ShellQuoted(fMachine.Root().string()) + " " +
                       arguments + " 2>" + ShellQuoted(err));
        return {run.status, run.out, ReadFile(err)};
    }

    fs::path Root() const { return fMachine.Root(); }
    // Parses the file anew at each call and throws when it is not there, so a test checks the
    // status of the run first.
    YAML::Node Config() const { return YAML::LoadFile((Root() / kConfig).string()); }

    // Has to stay declared before fMachine: members are initialized in this order, and the
    // machine's path is taken from the temporary folder.
    TempDir fTemp;
    FakeMachine fMachine;
    std::vector<SeenDevice> fDevices;
};

// udevmon's match of a DEVICE selector: each field a regular expression
// (ECMAScript) that must match the whole text; LINK any one link; the ids
// in decimal.
bool UdevmonSelects(const YAML::Node& selector, const SeenDevice& seen)
{
    // regex_match() requires the pattern to cover the whole text, where regex_search() would
    // accept a part of it. A selector that forgot the rest of a name, or left a special character
    // of it unescaped, therefore fails to match here.
    const auto matches = [](const YAML::Node& pattern, const std::string& text) {
        return std::regex_match(text,
                                std::regex(pattern.as<std::string>(), std::regex::ECMAScript));
    };
    // All fields must match. A selector with no fields would pass for every device, so callers
    // leave out standalone jobs before they ask.
    for (const auto& field : selector) {
        const std::string key = field.first.as<std::string>();
        const FakeDevice& device = seen.device;
        bool taken;
        if (key == "LINK")
            taken = std::any_of(seen.links.begin(), seen.links.end(), [&](const std::string& link) {
                return matches(field.second, link);
            });
        else if (key == "NAME")
            taken = matches(field.second, device.name);
        else if (key == "ID")
            taken = matches(field.second, device.uniq);
        else if (key == "VENDOR")
            taken = matches(field.second, std::to_string(device.vendor));
        else if (key == "PRODUCT")
            taken = matches(field.second, std::to_string(device.product));
        else
            throw std::runtime_error("setup wrote a DEVICE field it has no need of: " + key);
        if (!taken)
            return false;
    }
    return true;
}

// The parts of a job entry the tests look at: the shell command, and the selector that says which
// device starts it.
struct WrittenJob
{
    std::string command;
    YAML::Node device; // null for a standalone job
};

// Keeps the order of the file and skips entries without a JOB, such as the CMD that creates the
// muxers. For a job without DEVICE the looked-up node tests as false.
std::vector<WrittenJob> JobsOf(const YAML::Node& config)
{
    std::vector<WrittenJob> jobs;
    for (const YAML::Node& entry : config) {
        if (entry["JOB"])
            jobs.push_back({entry["JOB"].as<std::string>(), entry["DEVICE"]});
    }
    return jobs;
}

// Finds the muxer a mouse's job writes to, whether the name ends the command or is followed by a
// semicolon; each alternative has its own group, and only one of them is set. "mux -o spindrel-3;
// ..." gives "spindrel-3". A name followed by a space, as in a list of several muxers, does not
// match and gives an empty string.
std::string MuxerOf(const std::string& command)
{
    std::smatch found;
    return std::regex_search(command, found,
                             std::regex("mux -o (spindrel-[0-9]+)$|mux -o (spindrel-[0-9]+);"))
               ? (found[1].matched ? found[1].str() : found[2].str())
               : "";
}

// Every kind of device, in one machine.
class EveryKindOfDevice : public SetupTest
{
  protected:
    // The order matters: DescribedMice() relies on mice being numbered as they are added here, and
    // the second twin takes the shared by-id link from the first. The two devices whose nodes are
    // not kept must be selected by no job.
    EveryKindOfDevice()
    {
        classic = Add(fake::ClassicMouse());
        keyboard = Add(fake::Keyboard());
        highResolution = Add(fake::HighResolutionMouse());
        Add(fake::UinputMouse());
        tilt = Add(fake::TiltWheelMouse());
        bluetooth = Add(fake::BluetoothMouse());
        keyboardWithTouchpad = Add(fake::KeyboardWithTouchpad());
        regexNamed = Add(fake::RegexNamedMouse());
        twin1 = Add(fake::TwinMouse(7));
        twin2 = Add(fake::TwinMouse(8));
        Add(fake::PowerButton());
        tablet = Add(fake::TabletMouse());
    }

    // Each mouse with its stored description, in the order setup numbers them.
    std::vector<std::pair<FakeDevice, fs::path>> DescribedMice()
    {
        // The pointers lead into fDevices and hold only as long as no device is added.
        std::map<std::string, const SeenDevice*> byNode;
        for (const SeenDevice& seen : Devices())
            byNode[seen.node] = &seen;
        std::vector<std::pair<FakeDevice, fs::path>> mice;
        for (const std::string& node :
             {classic, highResolution, tilt, bluetooth, regexNamed, twin1, twin2, tablet}) {
            // Taken before the entry is appended, so the first mouse finds an empty list and gets
            // number 1. The keyboard with a touchpad is absent from the list because setup does
            // not grab it unasked.
            const std::string number = std::to_string(mice.size() + 1);
            mice.emplace_back(byNode.at(node)->device,
                              Root() / ("etc/interception/spindrel/mouse-" + number + ".yaml"));
        }
        return mice;
    }

    std::string classic, keyboard, highResolution, tilt, bluetooth, keyboardWithTouchpad,
        regexNamed, twin1, twin2, tablet;
};

TEST_F(EveryKindOfDevice, SelectsEachMouseAndKeyboardAloneAndGrabsOnlyTheMice)
{
    const SetupResult run = RunSetup();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SeenDevice>& devices = Devices();

    std::map<std::string, std::string> mouseOfMuxer; // muxer -> node
    std::set<std::string> watched;
    for (const WrittenJob& job : JobsOf(Config())) {
        // A reader has no selector and would seem to match every device.
        if (!job.device)
            continue;
        std::vector<std::string> selected;
        for (const SeenDevice& seen : devices) {
            if (UdevmonSelects(job.device, seen))
                selected.push_back(seen.node);
        }
        // None would mean that the job never starts for its device, and several that it also takes
        // devices meant for other jobs.
        ASSERT_EQ(selected.size(), 1u) << job.device << "\nselects " << selected.size();
        // The filter in the command tells the two kinds of device job apart: keyboards feed their
        // modifiers to the muxers, and the remaining jobs grab a mouse.
        if (job.command.find("spindrel modifiers") != std::string::npos) {
            EXPECT_EQ(job.command.find(" -g "), std::string::npos) << "a keyboard is only watched";
            watched.insert(selected[0]);
        } else {
            EXPECT_NE(job.command.find(" -g \"$DEVNODE\""), std::string::npos) << job.command;
            // Keyed by muxer, so that two mice sharing one would leave a single entry, and the
            // comparison of the grabbed nodes below would miss a mouse.
            mouseOfMuxer[MuxerOf(job.command)] = selected[0];
        }
    }
    const std::set<std::string> grabbed = [&] {
        std::set<std::string> nodes;
        for (const auto& [muxer, node] : mouseOfMuxer)
            nodes.insert(node);
        return nodes;
    }();
    EXPECT_EQ(grabbed, (std::set<std::string>{classic, highResolution, tilt, bluetooth, regexNamed,
                                              twin1, twin2, tablet}));
    // The opposite case: one mouse written to two muxers would give more muxers than distinct
    // nodes.
    EXPECT_EQ(mouseOfMuxer.size(), grabbed.size()) << "one muxer a mouse";
    EXPECT_EQ(watched, (std::set<std::string>{keyboard, keyboardWithTouchpad}));
    // The twins' by-id link goes to whichever udev saw last, at each boot.
    for (const auto& [node, port] : {std::pair(twin1, "7"), std::pair(twin2, "8")})
        EXPECT_NE(run.out.find("PixArt USB Optical Mouse\" (" + node +
                               "), selected by /dev/input/by-path/pci-0000:00:14.0-usb-0:" + port +
                               ":1.0-event-mouse"),
                  std::string::npos)
            << run.out;
    EXPECT_NE(run.err.find("\"Logitech K400 Plus\" (" + keyboardWithTouchpad +
                           ") is a keyboard with a pointer"),
              std::string::npos)
        << run.err;
    // Setup does not copy absolute axes into a virtual mouse, and has to tell the user which ones
    // are lost.
    EXPECT_NE(run.err.find("leaves out ABS_X ABS_Y ABS_PRESSURE"), std::string::npos) << run.err;
}

TEST_F(EveryKindOfDevice, RunsAReaderForEachMouseAndWritesEveryKeyboardToEachMuxer)
{
    ASSERT_EQ(RunSetup().status, 0);
    const YAML::Node config = Config();
    ASSERT_TRUE(config.IsSequence());
    // The readers and writers can only attach to muxers that exist, so the command that creates
    // them has to stand ahead of all jobs.
    ASSERT_TRUE(config[0]["CMD"]) << "the muxers come first";
    const std::string create = config[0]["CMD"].as<std::string>();
    std::smatch size;
    ASSERT_TRUE(std::regex_search(create, size, std::regex("^mux -s ([0-9]+) ")));
    // A 200 ms stall under an 8 kHz mouse of up to four events a frame,
    // and a burst of 1000 modifier events.
    EXPECT_GE(std::stoi(size[1]), 8000 * 4 / 5 + 1000);

    const int mice = 8;
    for (int n = 1; n <= mice; n++) {
        const std::string muxer = "spindrel-" + std::to_string(n);
        // The space after a name keeps a longer number from passing for a shorter one, as
        // spindrel-10 would for spindrel-1. The last name may end the command, so no space is
        // asked for there.
        EXPECT_NE(create.find("-c " + muxer + (n < mice ? " " : "")), std::string::npos);
        const std::string reader =
            "mux -i " + muxer +
            " | spindrel evdev --settings /etc/interception/spindrel.settings"
            " | uinput -c /etc/interception/spindrel/mouse-" +
            std::to_string(n) + ".yaml;";
        const std::vector<WrittenJob> jobs = JobsOf(config);
        // Exactly one reader for each muxer: with none the mouse would be dead, and two would each
        // make a virtual mouse from it.
        EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(),
                                [&](const WrittenJob& job) {
                                    return !job.device &&
                                           job.command.find(reader) != std::string::npos;
                                }),
                  1)
            << reader;
        for (const WrittenJob& job : jobs) {
            if (job.command.find("spindrel modifiers") != std::string::npos) {
                // Every keyboard job must name every muxer, since a modifier key has to reach the
                // filter of whichever mouse is moving.
                EXPECT_NE(job.command.find("-o " + muxer), std::string::npos) << job.command;
            }
        }
        EXPECT_TRUE(fs::exists(Root() /
                               ("etc/interception/spindrel/mouse-" + std::to_string(n) + ".yaml")));
    }
    for (const WrittenJob& job : JobsOf(config))
        EXPECT_EQ(job.command.find('\n'), std::string::npos) << "one line for sh";
    // On a machine without settings, setup installs the example byte for byte; the removal tests
    // depend on this to tell an untouched file from an edited one.
    EXPECT_EQ(ReadFile(Root() / kSettings),
              ReadFile(std::string(SPINDREL_EXAMPLES) + "/spindrel.settings"));
}

// What a stored description must declare for a mouse: what it declares
// but its absolute axes, both classic wheels, and both high-resolution
// wheels when it has either.
std::map<std::string, std::set<std::string>> ExpectedEvents(const FakeDevice& mouse)
{
    // Computed from the fake device alone, independently of what setup wrote, and in libevdev's
    // names, so that it can be compared directly with what ResolvedEvents() or the real uinput
    // reports. Each code of the fake device must have a name in libevdev, because a null name
    // cannot become a string.
    std::map<std::string, std::set<std::string>> events;
    for (const auto& [type, codes] : mouse.codes) {
        if (type == EV_ABS || type == EV_REP)
            continue;
        std::set<std::string>& names = events[libevdev_event_type_get_name(type)];
        for (unsigned code : codes)
            names.insert(libevdev_event_code_get_name(type, code));
    }
    // Creates the entry when the device has no relative axes of its own, so the classic wheels are
    // expected in any case.
    std::set<std::string>& rel = events["EV_REL"];
    rel.insert({"REL_WHEEL", "REL_HWHEEL"});
    // Either one brings in both: a mouse with only REL_WHEEL_HI_RES is expected to declare
    // REL_HWHEEL_HI_RES as well.
    if (rel.count("REL_WHEEL_HI_RES") || rel.count("REL_HWHEEL_HI_RES"))
        rel.insert({"REL_WHEEL_HI_RES", "REL_HWHEEL_HI_RES"});
    return events;
}

// The description's events as libevdev resolves its names, which is how
// uinput -c reads them: a name it does not know would be dropped.
std::map<std::string, std::set<std::string>> ResolvedEvents(const YAML::Node& description)
{
    // Each name is turned into its number and back. Different names for one code thus come out
    // alike, and the comparison is about codes instead of spelling.
    std::map<std::string, std::set<std::string>> events;
    for (const auto& entry : description["EVENTS"]) {
        const std::string typeName = entry.first.as<std::string>();
        const int type = libevdev_event_type_from_name(typeName.c_str());
        EXPECT_GE(type, 0) << typeName;
        std::set<std::string>& names = events[libevdev_event_type_get_name(type)];
        for (const YAML::Node& code : entry.second) {
            // The lookup gives -1 for a name that is unknown under this type. The expectation
            // reports it with its type, and the check after it keeps the invalid number from being
            // turned back into a name.
            const int value = libevdev_event_code_from_name(type, code.as<std::string>().c_str());
            EXPECT_GE(value, 0) << typeName << " " << code;
            if (value >= 0)
                names.insert(libevdev_event_code_get_name(type, value));
        }
    }
    return events;
}

TEST_F(EveryKindOfDevice, DescribesEachVirtualMouseInNamesLibevdevResolves)
{
    ASSERT_EQ(RunSetup().status, 0);
    for (const auto& [mouse, path] : DescribedMice()) {
        SCOPED_TRACE(mouse.name);
        const YAML::Node description = YAML::LoadFile(path.string());
        EXPECT_EQ(description["NAME"].as<std::string>(), mouse.name);
        EXPECT_EQ(description["VENDOR"].as<unsigned>(), mouse.vendor);
        EXPECT_EQ(description["PRODUCT"].as<unsigned>(), mouse.product);
        EXPECT_EQ(description["VERSION"].as<unsigned>(), mouse.version);
        // The ID field may be left out for a device without a unique id; both forms are compared
        // as an empty string.
        EXPECT_EQ(description["ID"] ? description["ID"].as<std::string>() : "", mouse.uniq);
        EXPECT_EQ(description["BUSTYPE"].as<std::string>(),
                  mouse.bustype == BUS_USB ? "BUS_USB" : "BUS_BLUETOOTH");
        for (const YAML::Node& property : description["PROPERTIES"])
            EXPECT_GE(libevdev_property_from_name(property.as<std::string>().c_str()), 0);
        // Checked besides the names, since the loop above does not run at all when the list is
        // missing. A missing list counts as size 0, which is right for a mouse without properties.
        EXPECT_EQ(description["PROPERTIES"].size(), mouse.properties.size());
        EXPECT_EQ(ResolvedEvents(description), ExpectedEvents(mouse));
    }
}

// The real uinput -c reads each description; the preloaded stand-in for the
// kernel's side (support/UinputReport.c) prints the device it was asked to
// make, in libevdev's names, and ends it there.
TEST_F(EveryKindOfDevice, TheRealUinputMakesEachVirtualMouseAsDescribed)
{
    // The program is an optional part of the machine that runs the tests, so its absence skips the
    // test instead of failing it.
    if (access("/usr/bin/uinput", X_OK) != 0)
        GTEST_SKIP() << "interception-tools is not installed";
    ASSERT_EQ(RunSetup().status, 0);
    for (const auto& [mouse, description] : DescribedMice()) {
        SCOPED_TRACE(mouse.name);
        // The macro is joined to the neighbouring literals by the compiler and so has to be a
        // string literal itself. The assignment in front of the command applies to that one
        // process only.
        const CommandResult made =
            RunCommand("LD_PRELOAD=" SPINDREL_UINPUT_REPORT " /usr/bin/uinput -c " +
                       ShellQuoted(description.string()));
        ASSERT_EQ(made.status, 0) << made.out;
        std::istringstream lines(made.out);
        std::string line;
        // The first line of the report identifies the device; each later line holds an event type
        // followed by its codes.
        std::getline(lines, line);
        std::ostringstream identity;
        identity << "name " << mouse.name << " uniq " << mouse.uniq << " bus " << mouse.bustype
                 << " vendor " << mouse.vendor << " product " << mouse.product << " version "
                 << mouse.version;
        EXPECT_EQ(line, identity.str());
        std::map<std::string, std::set<std::string>> events;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string type;
            words >> type;
            // The expected events contain no EV_SYN, so keeping the reported one would make the
            // maps differ.
            if (type == "EV_SYN")
                continue;
            for (std::string code; words >> code;)
                events[type].insert(code);
        }
        // Equality works both ways: it catches an event that uinput dropped and one that nobody
        // asked for.
        EXPECT_EQ(events, ExpectedEvents(mouse));
    }
}

// With --include, a keyboard that would otherwise only be watched becomes a mouse of its own. The
// runs share one tree, so the second and third also show that setup accepts its own files from the
// run before.
TEST_F(SetupTest, GrabsAKeyboardWithAPointerOnlyWhenNamed)
{
    const FakeDevice touchpad = fake::KeyboardWithTouchpad();
    Add(fake::ClassicMouse());
    Add(touchpad);
    // Three ways to name the same device: the full path of a link, the bare name of a link, and
    // the name the device reports. The last contains spaces, which is why the argument is quoted
    // below.
    for (const std::string& name :
         {"/dev/input/by-id/" + touchpad.byId[0], touchpad.byPath[0], touchpad.name}) {
        SCOPED_TRACE(name);
        const SetupResult run = RunSetup("--include " + ShellQuoted(name));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("mouse 2: \"Logitech K400 Plus\""), std::string::npos) << run.out;
        // The included device must leave the list of keyboards; being the only one, it leaves no
        // keyboard line at all.
        EXPECT_EQ(run.out.find("keyboard:"), std::string::npos) << run.out;
        // Grabbed into a virtual mouse, its keys go through that mouse.
        const YAML::Node description =
            YAML::LoadFile((Root() / "etc/interception/spindrel/mouse-2.yaml").string());
        EXPECT_EQ(ResolvedEvents(description), ExpectedEvents(touchpad));
    }
    // A name that fits nothing is an error, although the classic mouse alone would be enough for a
    // configuration.
    const SetupResult unknown = RunSetup("--include usb-Nothing-event-mouse");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("--include \"usb-Nothing-event-mouse\" names no mouse or keyboard "
                               "with a pointer"),
              std::string::npos)
        << unknown.err;
}

TEST_F(SetupTest, WritesNothingWhereThereIsNoMouse)
{
    // The second pass adds to the same machine. Three devices are then present but the message
    // counts two, because the mouse made through uinput is no input device for setup to consider.
    for (bool withDevices : {false, true}) {
        if (withDevices) {
            Add(fake::Keyboard());
            Add(fake::PowerButton());
            Add(fake::UinputMouse());
        }
        // Taken after the devices are added, as their own files in the tree would otherwise count
        // as changes.
        const auto before = Snapshot(Root());
        const SetupResult run = RunSetup();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string("no mouse found among ") + (withDevices ? "2" : "0") +
                               " input devices"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Snapshot(Root()), before);
    }
}

TEST_F(SetupTest, ChangesNothingOnADryRun)
{
    Add(fake::ClassicMouse());
    const auto before = Snapshot(Root());
    const SetupResult run = RunSetup("--dry-run");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Snapshot(Root()), before);
    // The path is followed directly by the beginning of the file's text, which shows that a dry
    // run prints the contents and not just the names.
    EXPECT_NE(run.out.find("would write " + (Root() / kConfig).string() + ":\n# Written by "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("nothing was changed (--dry-run)"), std::string::npos);
}

// Follows one machine through three runs: refused because of a foreign file, forced, and then
// plain again. Each run depends on the files the previous one left.
TEST_F(SetupTest, KeepsWhatItDidNotWriteAndRewritesItsOwn)
{
    Add(fake::ClassicMouse());
    const fs::path config = Root() / kConfig;
    fs::create_directories(config.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // setup runs.
    std::ofstream(config) << "- JOB: my own job\n";
    fs::create_directories((Root() / kSettings).parent_path());
    std::ofstream(Root() / kSettings) << "toggle_wheels yes\n";
    const auto before = Snapshot(Root());

    const SetupResult kept = RunSetup();
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find(config.string() + ": not written by spindrel setup, so it is kept; "
                                              "--force replaces it"),
              std::string::npos)
        << kept.err;
    // The refusal covers the whole run: descriptions and other files that nothing stands in the
    // way of are not written either.
    EXPECT_EQ(Snapshot(Root()), before) << "nothing written while a file stands in the way";

    const SetupResult forced = RunSetup("--force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadFile(config).find("# Written by spindrel setup"), std::string::npos);
    // --force replaces the configuration only. Settings that already exist hold the user's choices
    // and survive it.
    EXPECT_EQ(ReadFile(Root() / kSettings), "toggle_wheels yes\n") << "the user's settings";
    EXPECT_NE(forced.out.find("kept " + (Root() / kSettings).string() + ": it is there already"),
              std::string::npos);

    // No --force this time: the configuration is now setup's own, and as the devices are the same,
    // its text comes out the same and is reported as unchanged.
    const SetupResult again = RunSetup();
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("unchanged " + config.string()), std::string::npos) << again.out;
}

TEST_F(SetupTest, RemovesTheDescriptionOfAMouseThatIsGoneAndEverythingOnRemove)
{
    // Taken before any device is added, as the state that --remove has to bring back.
    const auto empty = Snapshot(Root());
    Add(fake::ClassicMouse());
    Add(fake::TiltWheelMouse());
    ASSERT_EQ(RunSetup().status, 0);
    const fs::path second = Root() / "etc/interception/spindrel/mouse-2.yaml";
    ASSERT_TRUE(fs::exists(second));

    // Unplugs both mice by deleting the fake kernel and device folders while leaving etc, so the
    // next run meets the files written for two mice. The machine and the list of devices are then
    // started afresh to match the tree.
    fs::remove_all(Root() / "sys");
    fs::remove_all(Root() / "dev");
    fMachine = FakeMachine(Root());
    fDevices.clear();
    Add(fake::ClassicMouse());
    const SetupResult fewer = RunSetup();
    EXPECT_EQ(fewer.status, 0) << fewer.err;
    // The configuration no longer refers to this description, and left in place it would look like
    // a mouse that is still there.
    EXPECT_FALSE(fs::exists(second));
    EXPECT_NE(fewer.out.find("removed " + second.string()), std::string::npos) << fewer.out;

    const SetupResult removed = RunSetup("--remove");
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_FALSE(fs::exists(Root() / kConfig));
    EXPECT_FALSE(fs::exists(Root() / kSettings)) << "the example, unchanged";
    EXPECT_FALSE(fs::exists(Root() / "etc/interception/spindrel"));
    auto left = Snapshot(Root());
    // Drops the files of the fake devices, which setup does not own, so that only what setup left
    // behind remains. erase() returns the next element; advancing an iterator to an erased one
    // would be invalid.
    for (auto it = left.begin(); it != left.end();)
        it = it->first.rfind("sys/", 0) == 0 || it->first.rfind("dev/", 0) == 0 ? left.erase(it)
                                                                                : std::next(it);
    EXPECT_EQ(left, empty);

    // Removing twice is no error, so the command can be repeated without harm to a script that
    // runs it.
    const SetupResult nothing = RunSetup("--remove");
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.out.find("nothing to remove"), std::string::npos);
}

TEST_F(SetupTest, KeepsEditedSettingsOnRemove)
{
    Add(fake::ClassicMouse());
    ASSERT_EQ(RunSetup().status, 0);
    // Opened for appending: the example stays whole and gains one line, the smallest kind of edit
    // that must protect the file.
    std::ofstream(Root() / kSettings, std::ios::app) << "invert_vertical yes\n";
    const SetupResult removed = RunSetup("--remove");
    EXPECT_EQ(removed.status, 0);
    EXPECT_TRUE(fs::exists(Root() / kSettings));
    EXPECT_FALSE(fs::exists(Root() / kConfig));
    // The path in this message is the one below /etc, without the fake root in front.
    EXPECT_NE(removed.err.find("kept /etc/interception/spindrel.settings: it differs from the "
                               "example setup writes"),
              std::string::npos)
        << removed.err;
}

// Other configurations may already grab the same devices, and two grabs of one device get in each
// other's way. Setup only warns about such jobs: it must still succeed, and has to cope with files
// it cannot fully read.
TEST_F(SetupTest, ReportsTheOtherConfigurationsJobsThatSelectItsDevices)
{
    const std::string mouse = Add(fake::ClassicMouse());
    const std::string keyboard = Add(fake::Keyboard());
    const fs::path folder = Root() / "etc/interception/udevmon.d";
    fs::create_directories(folder);
    std::ofstream(Root() / "etc/interception/udevmon.yaml")
        << "- JOB: intercept -g $DEVNODE | caps2esc | uinput -d $DEVNODE\n"
           "  DEVICE:\n"
           "    EVENTS:\n"
           "      EV_KEY: [[KEY_CAPSLOCK, KEY_ESC]]\n"
           "- JOB: intercept -g $DEVNODE | hideaway | uinput -d $DEVNODE\n"
           "  DEVICE:\n"
           "    EVENTS:\n"
           "      EV_KEY: [BTN_TOUCH]\n";
    std::ofstream(folder / "mice.yaml")
        << "- JOB: intercept -g $DEVNODE | x2y | uinput -d $DEVNODE\n"
           "  DEVICE:\n"
           "    LINK: .*-event-mouse\n"
           "- JOB: broken\n"
           "  DEVICE:\n"
           "    NAME: (unclosed\n";
    std::ofstream(folder / "broken.yaml") << "- JOB: [unclosed\n";

    const SetupResult run = RunSetup();
    EXPECT_EQ(run.status, 0) << run.err;
    // Paths are expected as the user knows them, without the fake root, each followed by the line
    // of the job or field concerned.
    for (const std::string& expected :
         {"/etc/interception/udevmon.yaml:1: that job selects the keyboard \"AT Translated Set 2 "
          "keyboard\" (" +
              keyboard + ") too",
          "/etc/interception/udevmon.d/mice.yaml:1: that job selects mouse 1 \"Logitech USB "
          "Optical Mouse\" (" +
              mouse + ") too",
          std::string("/etc/interception/udevmon.d/mice.yaml:6: a field of DEVICE is no regular "
                      "expression"),
          std::string("/etc/interception/udevmon.d/broken.yaml:2: ")})
        EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\n" << run.err;
    EXPECT_EQ(run.err.find("udevmon.yaml:5"), std::string::npos) << "no device has BTN_TOUCH:\n"
                                                                 << run.err;
}

} // namespace
