// The jobs spindrel setup writes, run as udevmon runs them: each under sh in
// a session of its own, the command first, with the real mux of
// interception-tools and the real spindrel. Stand-ins (support/FakeInput.cpp)
// take the place of interception, which would read a device, and of uinput,
// which would make one: a paced 1000 Hz mouse whose frames are numbered by
// the time they are due, a keyboard that writes bursts of Shift, and a
// virtual mouse that keeps what it is given. Stalls and deaths of the
// pipeline's stages must cost no mouse frame once the pipeline is back, and
// leave no job ended.
//
// So that the test touches nothing of the machine's, the muxers are named for
// the test and the paths under /etc/interception are those of the fake root.
#include "harness/TempDir.h"
#include "support/FakeDevices.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kCommand = SPINDREL_COMMAND;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls until the condition holds; false when it has not within the time.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within = 5s)
{
    const auto end = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A udevmon job: sh -c COMMAND in a session of its own, with the variables
// given added to the environment. Its session is killed when it goes.
class Job
{
  public:
    Job(const std::string& command, const std::vector<std::string>& variables)
    {
        std::vector<std::string> environment(variables);
        for (char** variable = environ; *variable != nullptr; variable++) {
            const std::string_view name(*variable, std::strcspn(*variable, "="));
            if (std::none_of(variables.begin(), variables.end(), [&](const std::string& ours) {
                    return ours.compare(0, name.size() + 1, std::string(name) + "=") == 0;
                }))
                environment.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string words[] = {"/bin/sh", "-c", command};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (posix_spawn(&fPid, argv[0], nullptr, &attributes, argv, envp.data()) != 0)
            fPid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~Job()
    {
        if (fPid <= 0)
            return;
        kill(-fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    pid_t Session() const { return fPid; }
    bool Running() const { return fPid > 0 && waitpid(fPid, nullptr, WNOHANG) == 0; }

  private:
    pid_t fPid = -1;
};

// The session and command line of a process, from /proc.
bool ReadProcess(pid_t pid, pid_t& session, std::vector<std::string>& argv)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(end + 2));
    std::string state;
    pid_t parent, group;
    if (!(fields >> state >> parent >> group >> session))
        return false;
    const std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    argv.clear();
    for (size_t start = 0; start < cmdline.size();) {
        const size_t stop = cmdline.find('\0', start);
        argv.push_back(cmdline.substr(start, stop - start));
        start = stop == std::string::npos ? cmdline.size() : stop + 1;
    }
    return true;
}

// The process of the job's session that runs the command given (its name and
// first arguments), or 0.
pid_t FindProcess(const Job& job, const std::vector<std::string>& command)
{
    DIR* proc = opendir("/proc");
    pid_t found = 0;
    for (dirent* entry; found == 0 && (entry = readdir(proc)) != nullptr;) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        pid_t session = 0;
        std::vector<std::string> argv;
        if (pid <= 0 || !ReadProcess(pid, session, argv) || session != job.Session() ||
            argv.size() < command.size())
            continue;
        bool same = fs::path(argv[0]).filename() == command[0];
        for (size_t i = 1; same && i < command.size(); i++)
            same = argv[i] == command[i];
        if (same)
            found = pid;
    }
    closedir(proc);
    return found;
}

// What the virtual mouse was given: the mouse's frame numbers, in order, and
// the keyboard's Shift events.
struct Capture
{
    std::vector<int> frames;
    size_t keys = 0;
};

Capture ReadCapture(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    Capture capture;
    for (size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
        input_event event;
        std::memcpy(&event, bytes.data() + at, sizeof event);
        if (event.type == EV_REL && event.code == REL_X)
            capture.frames.push_back(event.value);
        else if (event.type == EV_KEY && event.code == KEY_LEFTSHIFT)
            capture.keys++;
    }
    return capture;
}

// Where the frames jump: the index of each frame that is not its
// predecessor's successor.
std::vector<size_t> Gaps(const std::vector<int>& frames)
{
    std::vector<size_t> gaps;
    for (size_t i = 1; i < frames.size(); i++) {
        if (frames[i] != frames[i - 1] + 1)
            gaps.push_back(i);
    }
    return gaps;
}

class SetupJobsTest : public testing::Test
{
  protected:
    SetupJobsTest() : fMachine(fs::path(fTemp.Path("machine"))), fMuxerPrefix(MuxerPrefix())
    {
        fMachine.Add(fake::ClassicMouse());
        fMachine.Add(fake::Keyboard());
        fs::create_directories(fTemp.Path("bin"));
        fs::create_directories(fTemp.Path("dev"));
        for (const char* device : {"dev/mouse", "dev/keyboard"})
            fTemp.Write(device, "");
        fs::create_symlink(SPINDREL_FAKE_INPUT, fTemp.Path("bin/interception"));
        fs::create_symlink(SPINDREL_FAKE_INPUT, fTemp.Path("bin/uinput"));
        fs::create_symlink(kCommand, fTemp.Path("bin/spindrel"));
    }
    ~SetupJobsTest() override
    {
        fJobs.clear();
        for (int mouse = 1; mouse <= 2; mouse++)
            unlink(("/dev/shm/" + fMuxerPrefix + std::to_string(mouse)).c_str());
    }

    static std::string MuxerPrefix() { return "spindrel-test-" + std::to_string(getpid()) + "-"; }

    // setup's configuration for the fake machine, with the test's muxers and
    // paths.
    YAML::Node WrittenConfig()
    {
        const std::string root = fMachine.Root().string();
        const CommandResult setup =
            RunCommand(kCommand + " setup --root " + ShellQuoted(root) + " 2>&1");
        EXPECT_EQ(setup.status, 0) << setup.out;
        std::string yaml = ReadFile(fMachine.Root() / "etc/interception/udevmon.d/spindrel.yaml");
        yaml = std::regex_replace(yaml, std::regex("spindrel-([0-9]+)"), fMuxerPrefix + "$1");
        yaml = std::regex_replace(yaml, std::regex(" /etc/interception/"),
                                  " " + root + "/etc/interception/");
        return YAML::Load(yaml);
    }

    std::vector<std::string> Environment(const std::string& device) const
    {
        return {"PATH=" + fTemp.Path("bin") + ":" + std::getenv("PATH"),
                "SPINDREL_EPOCH_NS=" + std::to_string(fEpoch),
                "SPINDREL_BURST=" + fTemp.Path("burst"),
                "SPINDREL_CAPTURE=" + fTemp.Path("capture"),
                "SPINDREL_STARTS=" + fTemp.Path("starts"),
                "DEVNODE=" + (device.empty() ? "" : fTemp.Path("dev/" + device))};
    }

    // Runs the configuration's command, then starts its jobs: the reader, and
    // the device jobs with DEVNODE on the mouse and the keyboard, in the order
    // in which setup wrote them.
    void Start(const YAML::Node& config)
    {
        for (const YAML::Node& entry : config) {
            if (entry["CMD"]) {
                const Job command(entry["CMD"].as<std::string>(), Environment(""));
                ASSERT_TRUE(WaitUntil([&] { return !command.Running(); }));
            }
        }
        const char* devices[] = {"mouse", "keyboard"};
        size_t device = 0;
        for (const YAML::Node& entry : config) {
            if (!entry["JOB"])
                continue;
            const bool standalone = !entry["DEVICE"];
            ASSERT_TRUE(standalone || device < std::size(devices));
            fJobs.push_back(std::make_unique<Job>(entry["JOB"].as<std::string>(),
                                                  Environment(standalone ? "" : devices[device])));
            if (!standalone)
                device++;
        }
        ASSERT_EQ(fJobs.size(), 3u);
    }

    const Job& Reader() const { return *fJobs[0]; }
    const Job& MouseWriter() const { return *fJobs[1]; }

    Capture Captured() const { return ReadCapture(fTemp.Path("capture")); }

    // Waits until the virtual mouse has had this many frames more.
    bool FramesGo(size_t more)
    {
        const size_t target = Captured().frames.size() + more;
        return WaitUntil([&] { return Captured().frames.size() >= target; });
    }

    // Stops the process for the time given, then lets it go on.
    static void Stall(pid_t pid, std::chrono::milliseconds time)
    {
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(time);
        kill(pid, SIGCONT);
    }

    std::map<std::string, int> Starts() const
    {
        std::map<std::string, int> starts;
        std::istringstream lines(ReadFile(fTemp.Path("starts")));
        for (std::string line; std::getline(lines, line);)
            starts[line]++;
        return starts;
    }

    TempDir fTemp;
    FakeMachine fMachine;
    const std::string fMuxerPrefix;
    long long fEpoch = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    }();
    std::vector<std::unique_ptr<Job>> fJobs;
};

TEST_F(SetupJobsTest, StallsBurstsAndKilledStagesCostNoFrameOnceThePipelineIsBack)
{
    Start(WrittenConfig());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FramesGo(200)) << "no frames reached the virtual mouse";

    const std::vector<std::string> evdev = {"spindrel", "evdev"};
    const std::vector<std::string> reader = {"mux", "-i"};
    // Stalls: the queues hold what comes meanwhile.
    Stall(FindProcess(Reader(), evdev), 200ms);
    ASSERT_TRUE(FramesGo(100));
    Stall(FindProcess(Reader(), reader), 200ms);
    ASSERT_TRUE(FramesGo(100));
    EXPECT_EQ(Gaps(Captured().frames), std::vector<size_t>{}) << "a frame was lost to a stall";
    // A burst of modifier keys, while the mouse goes on.
    fTemp.Write("burst", "");
    EXPECT_TRUE(WaitUntil([&] { return Captured().keys >= 1000; })) << Captured().keys;
    ASSERT_TRUE(FramesGo(100));
    const Capture unbroken = Captured();
    EXPECT_EQ(Gaps(unbroken.frames), std::vector<size_t>{}) << "a frame was lost to the burst";

    // A stage killed: its pipeline starts again, and loses only what was on
    // its way through the stage.
    const pid_t writer = FindProcess(MouseWriter(), {"mux", "-o"});
    ASSERT_NE(writer, 0);
    kill(writer, SIGKILL);
    ASSERT_TRUE(FramesGo(300)) << "the mouse's writer was not started again";
    const pid_t filter = FindProcess(Reader(), evdev);
    ASSERT_NE(filter, 0);
    kill(filter, SIGKILL);
    ASSERT_TRUE(FramesGo(300)) << "the reader was not started again";

    const Capture capture = Captured();
    EXPECT_EQ(capture.keys, 1000u);
    const std::vector<size_t> gaps = Gaps(capture.frames);
    EXPECT_LE(gaps.size(), 2u);
    for (const size_t gap : gaps) {
        EXPECT_GE(gap, unbroken.frames.size());
        // Frames are numbered by their time: a second lost is a second gone.
        EXPECT_GT(capture.frames[gap], capture.frames[gap - 1]);
        EXPECT_LT(capture.frames[gap] - capture.frames[gap - 1], 1000);
    }
    for (const auto& job : fJobs)
        EXPECT_TRUE(job->Running()) << "a job has ended";
    const std::map<std::string, int> starts = {{"keyboard", 1}, {"mouse", 2}, {"uinput", 2}};
    EXPECT_EQ(Starts(), starts);
}

// A pipeline whose device is gone ends its job, as udevmon would end it; a
// reader goes on as long as udevmon runs.
TEST_F(SetupJobsTest, ADeviceJobEndsWhenItsDeviceIsGone)
{
    Start(WrittenConfig());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FramesGo(50));
    fs::remove(fTemp.Path("dev/mouse"));
    kill(FindProcess(MouseWriter(), {"mux", "-o"}), SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return !MouseWriter().Running(); }));
    EXPECT_TRUE(Reader().Running());
}

} // namespace
