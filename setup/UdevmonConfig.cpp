/*
 * Writes the udevmon configuration that connects the devices of a plan. A first CMD creates a
 * muxer per mouse; a mouse then gets a job that reads its muxer into spindrel evdev and uinput,
 * and one that grabs the device into the muxer, while a keyboard's job feeds the muxers of all the
 * mice. The parts meet only by name, so the numbers given to MuxerName and DescriptionPath must
 * agree throughout. Restarting wraps the pipelines in shell loops.
 */
#include "setup/UdevmonConfig.h"

#include "evdev/LinuxDefaults.h"
#include "setup/YamlText.h"

const char* const kUdevmonConfig = "/etc/interception/udevmon.yaml";
const char* const kUdevmonConfigFolder = "/etc/interception/udevmon.d";
const char* const kSetupConfig = "/etc/interception/udevmon.d/spindrel.yaml";
const char* const kDescriptionFolder = "/etc/interception/spindrel";
// IsWrittenBySetup compares this byte for byte, so with a changed wording, files written before
// would no longer be recognised as setup's own.
const char* const kWrittenBySetup =
    "# Written by spindrel setup, which rewrites this file when run again and\n"
    "# removes it with --remove.\n";

namespace {

// How a job waits before it starts its pipeline again: a moment, unless the
// pipeline has ended within kSteadySeconds of its start kQuickTries times in
// a row, which a missing command or device does, and a stall does not.
constexpr const char* kMomentSeconds = "0.2";
constexpr const char* kLongerSeconds = "5";
constexpr int kSteadySeconds = 10;
constexpr int kQuickTries = 5;

// One line for sh: YAML folds a scalar's lines into one, and so sh would
// read them anyway.
std::string Restarting(const std::string& condition, const std::string& pipeline)
{
    // n counts quick endings in a row. A pipeline that fails at once sleeps 0.2 seconds after the
    // first four tries and 5 seconds from the fifth on; one run of 10 seconds or more sets n back
    // to 0.
    return "n=0; while " + condition + "; do s=$(date +%s); " + pipeline +
           "; if [ $(($(date +%s) - s)) -lt " + std::to_string(kSteadySeconds) +
           " ]; then n=$((n + 1)); else n=0; fi; if [ $n -lt " + std::to_string(kQuickTries) +
           " ]; then sleep " + kMomentSeconds + "; else sleep " + kLongerSeconds + "; fi; done";
}

std::string WhileTheDeviceIsThere(const std::string& pipeline)
{
    // The node is tested before each start, so the loop ends once the device is unplugged. DEVNODE
    // is left for the shell to expand when the job runs.
    return Restarting("[ -e \"$DEVNODE\" ]", pipeline);
}

std::string Job(const std::string& command)
{
    return "- JOB: " + YamlSingleQuoted(command) + "\n";
}

std::string Field(const char* key, const std::optional<std::string>& pattern)
{
    // An unset pattern gives no line at all. The four spaces put the key inside the DEVICE map
    // that Device opens.
    return pattern ? std::string("    ") + key + ": " + YamlSingleQuoted(*pattern) + "\n" : "";
}

std::string Device(const DeviceSelector& selector)
{
    return "  DEVICE:\n" + Field("LINK", selector.link) + Field("NAME", selector.name) +
           Field("VENDOR", selector.vendor) + Field("PRODUCT", selector.product) +
           Field("ID", selector.id);
}

// "Logitech M705 (event5 when set up)": the device, for the reader.
std::string Comment(const std::string& what, const InputDevice& device)
{
    std::string name;
    for (const char c : device.name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The name comes from the device. A newline in it would end the comment and have the rest
        // read as YAML, so control characters become spaces.
        name += byte < 0x20 || byte == 0x7f ? ' ' : c;
    }
    return "# " + what + ": " + name + " (" + device.event + " when set up)\n";
}

} // namespace

bool IsWrittenBySetup(std::string_view text)
{
    // A text shorter than the heading yields a shorter piece and compares unequal, so an empty
    // file is not setup's.
    return text.substr(0, std::string_view(kWrittenBySetup).size()) == kWrittenBySetup;
}

std::string MuxerName(int number)
{
    return "spindrel-" + std::to_string(number);
}

std::string DescriptionPath(int number)
{
    return std::string(kDescriptionFolder) + "/mouse-" + std::to_string(number) + ".yaml";
}

std::string UdevmonConfig(const SetupPlan& plan, const std::string& intercept)
{
    std::string muxers;
    std::string keyboardOutputs;
    for (size_t i = 0; i < plan.mice.size(); i++) {
        // Two mice give " -c spindrel-1 -c spindrel-2" here and the same names after -o for the
        // keyboards.
        muxers += " -c " + MuxerName(static_cast<int>(i + 1));
        keyboardOutputs += " -o " + MuxerName(static_cast<int>(i + 1));
    }
    std::string yaml = kWrittenBySetup;
    yaml += "#\n"
            "# Each mouse is grabbed into a muxer of its own, which the keyboards' modifier\n"
            "# keys and lock LEDs join, and spindrel evdev writes it to a virtual mouse made\n"
            "# from a stored description. The keyboards are only watched. Each job starts\n"
            "# its pipeline again when it ends: a reader as long as udevmon runs, a device's\n"
            "# job while the device is there.\n";
    yaml += "- CMD: mux -s " + std::to_string(kMuxerQueueEvents) + muxers + "\n";
    for (size_t i = 0; i < plan.mice.size(); i++) {
        const PlannedDevice& mouse = plan.mice[i];
        const int number = static_cast<int>(i + 1);
        yaml += "\n" + Comment("Mouse " + std::to_string(number), mouse.device);
        // The shell's ":" succeeds every time, so this loop has no end of its own: the virtual
        // mouse's pipeline does not depend on the device being plugged in.
        yaml += Job(Restarting(":", "mux -i " + MuxerName(number) +
                                        " | spindrel evdev --settings " + kLinuxSettingsPath +
                                        " | uinput -c " + DescriptionPath(number)));
        // Only this job takes the DEVICE map written next. With -g the mouse's events reach
        // nothing but the muxer.
        yaml += Job(
            WhileTheDeviceIsThere(intercept + " -g \"$DEVNODE\" | mux -o " + MuxerName(number)));
        yaml += Device(mouse.selector.selector);
    }
    for (const PlannedDevice& keyboard : plan.keyboards) {
        yaml += "\n" + Comment("Keyboard", keyboard.device);
        // Without -g the keyboard goes on working for the rest of the system while its events are
        // read here as well.
        yaml += Job(WhileTheDeviceIsThere(intercept + " \"$DEVNODE\" | spindrel modifiers | mux" +
                                          keyboardOutputs));
        yaml += Device(keyboard.selector.selector);
    }
    return yaml;
}
