// The shipped Linux setup, read as udevmon reads it (yaml-cpp) and run as
// udevmon runs it (each job through sh), with stand-ins for the commands
// that need devices: every command line must be the documented one.
#include "harness/RunCommand.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const std::string kExamples = SPINDREL_EXAMPLES;
const char kMouse[] = "/dev/input/by-id/usb-YOUR-MOUSE-event-mouse";
// What udevmon sets for a job that matched a device.
const char kDevnode[] = "/dev/input/event7";

// A job or command of udevmon.yaml and the command lines it must run: each
// program with its arguments in brackets, one line each.
struct Job
{
    const char* key; // CMD or JOB
    bool device;     // runs for a matched device, with $DEVNODE set
    std::vector<std::string> commands;
};

const Job kDocumentedJobs[] = {
    {"CMD", false, {"mux [-s] [10000] [-c] [spindrel]"}},
    {"JOB",
     false,
     {"mux [-i] [spindrel]", "spindrel [evdev] [--settings] [/etc/spindrel/spindrel.settings]",
      "uinput [-c] [/etc/interception/spindrel-mouse.yaml] [-c] "
      "[/etc/interception/spindrel-wheels.yaml]"}},
    {"JOB", true, {std::string("interception [-g] [") + kDevnode + "]", "mux [-o] [spindrel]"}},
    {"JOB",
     true,
     {std::string("interception [") + kDevnode + "]", "spindrel [modifiers]",
      "mux [-o] [spindrel]"}},
};

// Programs that record how they were called, and do nothing else.
class StandIns
{
  public:
    StandIns()
    {
        for (const char* program : {"mux", "interception", "uinput", "spindrel"}) {
            const std::string path =
                fDir.Write(program, "#!/bin/sh\n"
                                    "line=$(basename \"$0\")\n"
                                    "for word; do line=\"$line [$word]\"; done\n"
                                    "echo \"$line\" >> \"$RECORD\"\n");
            chmod(path.c_str(), 0755);
        }
    }

    // Runs one job's line as udevmon does, and returns what ran, sorted: the
    // stages of a pipeline start in no set order.
    std::vector<std::string> Run(const std::string& line, bool device)
    {
        const std::string record = fDir.Path("record");
        std::remove(record.c_str());
        const std::string environment =
            "env PATH=" + ShellQuoted(fDir.Path("") + ":/usr/bin:/bin") +
            " RECORD=" + ShellQuoted(record) + (device ? std::string(" DEVNODE=") + kDevnode : "");
        EXPECT_EQ(RunCommand(environment + " sh -c " + ShellQuoted(line)).status, 0) << line;
        std::ifstream file(record);
        std::vector<std::string> ran;
        for (std::string command; std::getline(file, command);)
            ran.push_back(command);
        std::sort(ran.begin(), ran.end());
        return ran;
    }

  private:
    TempDir fDir;
};

YAML::Node LoadExample(const std::string& name)
{
    return YAML::LoadFile(kExamples + "/" + name);
}

TEST(Examples, TheUdevmonJobsRunTheDocumentedCommands)
{
    const YAML::Node jobs = LoadExample("udevmon.yaml");
    ASSERT_TRUE(jobs.IsSequence());
    ASSERT_EQ(jobs.size(), std::size(kDocumentedJobs));
    StandIns standIns;
    for (size_t i = 0; i < jobs.size(); i++) {
        const Job& documented = kDocumentedJobs[i];
        SCOPED_TRACE(::testing::Message() << "entry " << i + 1);
        ASSERT_TRUE(jobs[i][documented.key]) << "no " << documented.key;
        const std::string line = jobs[i][documented.key].as<std::string>();
        // udevmon hands a job to sh whole: a line break would end a command.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(static_cast<bool>(jobs[i]["DEVICE"]), documented.device);
        std::vector<std::string> expected = documented.commands;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(standIns.Run(line, documented.device), expected) << line;
    }
}

// The mouse the device job grabs is the one whose description is stored.
TEST(Examples, TheDeviceJobsMatchTheMouseWhoseDescriptionIsStored)
{
    const YAML::Node jobs = LoadExample("udevmon.yaml");
    EXPECT_EQ(jobs[2]["DEVICE"]["LINK"].as<std::string>(), kMouse);
    std::ifstream file(kExamples + "/udevmon.yaml");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find(std::string("uinput -p -d ") + kMouse +
                        " |\n#         sudo tee "
                        "/etc/interception/spindrel-mouse.yaml"),
              std::string::npos);
    EXPECT_NE(jobs[3]["DEVICE"]["LINK"].as<std::string>().find("event-kbd"), std::string::npos);
}

TEST(Examples, TheRealCommandTakesTheJobsArguments)
{
    for (const char* words : {"evdev --settings /etc/spindrel/spindrel.settings", "modifiers"}) {
        SCOPED_TRACE(words);
        const CommandResult result =
            RunCommand(ShellQuoted(SPINDREL_COMMAND) + " " + words + " </dev/null 2>&1");
        EXPECT_NE(result.status, 2) << result.out;
        EXPECT_EQ(result.out.find("usage"), std::string::npos) << result.out;
    }
}

// The virtual mouse's extra codes: both wheels, in high resolution only for
// a mouse that has it.
TEST(Examples, TheVirtualDevicesDeclareWhatTheFilterWrites)
{
    const struct
    {
        const char* file;
        std::vector<std::string> codes;
    } cases[] = {
        {"spindrel-wheels.yaml", {"REL_WHEEL", "REL_HWHEEL"}},
        {"spindrel-wheels-hi-res.yaml",
         {"REL_WHEEL", "REL_HWHEEL", "REL_WHEEL_HI_RES", "REL_HWHEEL_HI_RES"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const YAML::Node description = LoadExample(c.file);
        EXPECT_EQ(description["EVENTS"]["EV_REL"].as<std::vector<std::string>>(), c.codes);
        EXPECT_EQ(description["EVENTS"].size(), 1u) << "only wheel codes are added";
    }
}

} // namespace
