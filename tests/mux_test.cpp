// The Linux setup's merge, with the real mux of interception-tools: a mouse
// and a keyboard write into one muxer at the same time, paced as devices
// are, the keyboard through spindrel modifiers, and spindrel evdev reads the
// merge, as examples/udevmon.yaml has it. No mouse frame may be split or
// changed by the keyboard's events.
#include "harness/TempDir.h"
#include "support/Events.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

// A process started with its standard input and output on given descriptors.
class Process
{
  public:
    Process(std::vector<std::string> argv, int in, int out)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        std::vector<char*> words;
        for (std::string& word : argv)
            words.push_back(word.data());
        words.push_back(nullptr);
        fStarted = posix_spawnp(&fPid, words[0], &actions, nullptr, words.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Wait(); }

    bool Started() const { return fStarted; }
    void Stop() const { kill(fPid, SIGTERM); }
    // The exit status, or -1 when it did not exit of itself.
    int Wait()
    {
        if (fStarted && fStatus == -2) {
            int status = 0;
            waitpid(fPid, &status, 0);
            fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return fStatus;
    }

  private:
    pid_t fPid = 0;
    bool fStarted = false;
    int fStatus = -2; // not yet waited for
};

struct Pipe
{
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(read); }
    void CloseWrite() { Close(write); }

  private:
    static void Close(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// Writes the stream as a device would: a frame at a time, paced.
void WritePaced(int fd, const Stream& stream, std::chrono::microseconds pause)
{
    size_t from = 0;
    for (size_t i = 0; i < stream.size(); i++) {
        if (stream[i] != kSyn && i + 1 < stream.size())
            continue;
        const std::string bytes =
            Bytes(Stream(stream.begin() + static_cast<long>(from), stream.begin() + i + 1));
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        from = i + 1;
        std::this_thread::sleep_for(pause);
    }
}

const int kMouseFrames = 2000;
const int kKeyboardRounds = 300;

// A high-resolution mouse scrolling: eight steps of 15 a notch.
Stream MouseStream()
{
    Stream stream;
    for (int frame = 0; frame < kMouseFrames; frame++) {
        stream.push_back({EV_REL, REL_X, frame % 5 - 2});
        stream.push_back(WheelHiRes(15));
        if (frame % 8 == 4)
            stream.push_back(Wheel(1));
        stream.push_back(kSyn);
    }
    return stream;
}

// Typing with Shift: scan codes, letters, Shift, each with its SYN_REPORT.
Stream KeyboardStream()
{
    Stream stream;
    for (int round = 0; round < kKeyboardRounds; round++) {
        for (const Ev& e : {Ev{EV_MSC, MSC_SCAN, 458977}, Key(KEY_LEFTSHIFT, 1), kSyn,
                            Ev{EV_MSC, MSC_SCAN, 458756}, Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn,
                            Key(KEY_LEFTSHIFT, 0), kSyn})
            stream.push_back(e);
    }
    return stream;
}

size_t FileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<size_t>(file.tellg()) : 0;
}

TEST(Mux, MouseFramesSurviveAMergeWithAKeyboard)
{
    TempDir dir;
    const std::string muxer = "spindrel-test-" + std::to_string(getpid());
    const std::string settings = dir.Write("spindrel.settings", "invert_vertical yes\n");
    const std::string merged = dir.Path("merged.events");
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    {
        Process create({"mux", "-c", muxer}, devNull, devNull);
        ASSERT_TRUE(create.Started()) << "mux is not installed (interception-tools)";
        ASSERT_EQ(create.Wait(), 0);
    }
    const int out = open(merged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    // Reader: mux -i | spindrel evdev > merged.events
    Pipe fromMux;
    Process reader({"mux", "-i", muxer}, devNull, fromMux.write);
    Process filter({SPINDREL_COMMAND, "evdev", "--settings", settings}, fromMux.read, out);
    fromMux.CloseRead();
    fromMux.CloseWrite();

    // Writers: the mouse into mux -o; the keyboard through spindrel modifiers.
    Pipe mouse;
    Pipe keyboard;
    Pipe modifiers;
    Process mouseMux({"mux", "-o", muxer}, mouse.read, devNull);
    Process keys({SPINDREL_COMMAND, "modifiers"}, keyboard.read, modifiers.write);
    Process keyboardMux({"mux", "-o", muxer}, modifiers.read, devNull);
    mouse.CloseRead();
    keyboard.CloseRead();
    modifiers.CloseRead();
    modifiers.CloseWrite();
    std::thread mouseWriter(
        [&] { WritePaced(mouse.write, MouseStream(), std::chrono::microseconds(500)); });
    std::thread keyboardWriter(
        [&] { WritePaced(keyboard.write, KeyboardStream(), std::chrono::microseconds(700)); });
    mouseWriter.join();
    keyboardWriter.join();
    mouse.CloseWrite();
    keyboard.CloseWrite();
    EXPECT_EQ(mouseMux.Wait(), 0) << "the mouse's muxer";
    EXPECT_EQ(keys.Wait(), 0);
    EXPECT_EQ(keyboardMux.Wait(), 0) << "the keyboard's muxer";

    // Every mouse event and the keyboard's two Shift events a round.
    const size_t expectedEvents =
        (MouseStream().size() + 2 * kKeyboardRounds) * sizeof(input_event);
    for (int waited = 0; FileSize(merged) < expectedEvents && waited < 1000; waited++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reader.Stop();
    reader.Wait();
    EXPECT_EQ(filter.Wait(), 0);
    close(out);
    close(devNull);
    unlink(("/dev/shm/" + muxer).c_str());

    std::ifstream file(merged, std::ios::binary);
    const Stream output = FromBytes(std::string(std::istreambuf_iterator<char>(file), {}));
    // Each mouse frame, inverted, with nothing of the keyboard's but its Shift
    // events, which may stand anywhere.
    Stream mouseOut;
    size_t shifts = 0;
    for (const Ev& e : output) {
        if (e.type == EV_KEY) {
            EXPECT_EQ(e.code, KEY_LEFTSHIFT);
            shifts++;
        } else {
            mouseOut.push_back(e);
        }
    }
    Stream expected;
    for (const Ev& e : MouseStream())
        expected.push_back(e.type == EV_REL && e.code != REL_X ? Ev{e.type, e.code, -e.value} : e);
    EXPECT_EQ(shifts, 2u * kKeyboardRounds);
    ASSERT_EQ(mouseOut.size(), expected.size());
    EXPECT_TRUE(mouseOut == expected) << "a mouse frame was split or changed";
}

} // namespace
