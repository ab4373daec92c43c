// Stand-ins for the interception-tools commands that need input devices,
// for running setup's jobs as udevmon runs them. It is what its name says,
// as a link to it is named:
//
//   interception [-g] DEVNODE   a device writing its events on standard
//       output, as intercept does, until a write fails: DEVNODE ending in
//       "mouse" is a 1000 Hz mouse whose frame k (REL_X k, REL_Y 1,
//       SYN_REPORT) is written k ms after $SPINDREL_EPOCH_NS on the
//       monotonic clock, so that frame numbers tell time, restarts included;
//       one ending in "keyboard" writes 1000 Shift events at once each time
//       the file $SPINDREL_BURST appears, and removes it.
//   uinput -c DESCRIPTION       the virtual device: fails as uinput does
//       when the description cannot be read, else appends what it reads to
//       $SPINDREL_CAPTURE.
//
// Each start appends a line to $SPINDREL_STARTS ("mouse", "keyboard",
// "uinput"), so that a test can tell which pipelines were started again.
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr long kFrameNs = 1000000;
constexpr int kBurstEvents = 1000;

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long long Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

input_event Event(unsigned short type, unsigned short code, int value)
{
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

int Mouse()
{
    const long long epoch = std::atoll(std::getenv("SPINDREL_EPOCH_NS"));
    for (long long frame = (Now() - epoch) / kFrameNs + 1;; frame++) {
        const long long due = epoch + frame * kFrameNs;
        const timespec at{static_cast<time_t>(due / 1000000000LL),
                          static_cast<long>(due % 1000000000LL)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        const input_event events[] = {Event(EV_REL, REL_X, static_cast<int>(frame)),
                                      Event(EV_REL, REL_Y, 1), Event(EV_SYN, SYN_REPORT, 0)};
        if (!WriteAll(STDOUT_FILENO, events, sizeof events))
            return 0;
    }
}

int Keyboard()
{
    const char* burst = std::getenv("SPINDREL_BURST");
    std::vector<input_event> events;
    for (int i = 0; i < kBurstEvents; i++)
        events.push_back(Event(EV_KEY, KEY_LEFTSHIFT, i % 2 == 0 ? 1 : 0));
    for (;;) {
        usleep(5000);
        if (unlink(burst) == 0 &&
            !WriteAll(STDOUT_FILENO, events.data(), events.size() * sizeof events[0]))
            return 0;
    }
}

int Uinput(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "-c") != 0 || access(argv[2], R_OK) != 0)
        return 1;
    const int capture = open(std::getenv("SPINDREL_CAPTURE"), O_WRONLY | O_APPEND | O_CREAT, 0600);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        if (!WriteAll(capture, buffer, static_cast<size_t>(n)))
            return 1;
    }
}

void NoteStart(const char* what)
{
    const int starts = open(std::getenv("SPINDREL_STARTS"), O_WRONLY | O_APPEND | O_CREAT, 0600);
    const std::string line = std::string(what) + "\n";
    WriteAll(starts, line.data(), line.size());
    close(starts);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A write to a pipe that is gone fails, as it does for intercept.
    signal(SIGPIPE, SIG_IGN);
    const std::string name = argv[0];
    const std::string device = argc > 1 ? argv[argc - 1] : "";
    const char* what = EndsWith(name, "uinput")          ? "uinput"
                       : !EndsWith(name, "interception") ? nullptr
                       : EndsWith(device, "mouse")       ? "mouse"
                       : EndsWith(device, "keyboard")    ? "keyboard"
                                                         : nullptr;
    if (what == nullptr)
        return 2;
    NoteStart(what);
    if (std::strcmp(what, "uinput") == 0)
        return Uinput(argc, argv);
    return std::strcmp(what, "mouse") == 0 ? Mouse() : Keyboard();
}
