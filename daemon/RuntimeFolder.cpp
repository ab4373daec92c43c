/*
 * Writes and reads back the daemon's state and its last reload verdict as small text files, and
 * takes the lock that one holder at a time can have. State goes out through StateText, one record
 * a line with tabs between the fields, and comes in through ParseState, which accepts the lines in
 * the order they are written: version, process, settings, devices. A change to a record therefore
 * has to be made on both sides. A process is known by its pid together with its start time, as a
 * pid can be used again.
 */
#include "daemon/RuntimeFolder.h"

#include "daemon/DeviceError.h"
#include "daemon/ServiceFiles.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The format's name and version: a daemon of another version writes
// another.
const char kFormat[] = "spindrel-state ";
// Has to begin with kFormat: ParseState tells a file of another version from a damaged one by that
// prefix.
const char kFirstLine[] = "spindrel-state 2";

// A field of a line: tabs end fields and line feeds end lines, so both are
// written escaped, and so is the backslash that escapes them.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes Escaped from left to right, so that two backslashes and a t give one backslash and a t,
// not a tab. On false, out holds what was read up to the fault.
bool Unescaped(const std::string& field, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] != '\\') {
            *out += field[i];
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            *out += '\\';
            break;
        case 't':
            *out += '\t';
            break;
        case 'n':
            *out += '\n';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Empty fields are kept and an empty line gives one empty field, so fields[0] exists for whatever
// line is read.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

bool RoleNamed(const std::string& name, Role* role)
{
    for (const Role known : {Role::Grab, Role::Watch, Role::Leave}) {
        if (name == RoleName(known)) {
            *role = known;
            return true;
        }
    }
    return false;
}

// A whole number in decimal, nothing else.
bool Whole(const std::string& text, uint64_t* value)
{
    // Digits are checked first because strtoull would take a sign or leading spaces. Nineteen
    // digits are at most 9999999999999999999, below 2^64, so the value cannot overflow.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// Indexed by SettingsInUse::Source in both StateText and ParseSettings: the order here has to
// follow the enum's.
const char* const kSources[] = {"file", "last-good", "built-in"};

} // namespace

const char* const kCopyReason = "the copy the daemon made of ";

namespace {

bool ParseSettings(const std::vector<std::string>& fields, SettingsInUse* settings)
{
    std::string source;
    // A daemon of an earlier version writes no copy.
    if ((fields.size() != 4 && fields.size() != 5) || !Unescaped(fields[1], &source) ||
        !Unescaped(fields[2], &settings->file) || !Unescaped(fields[3], &settings->saved) ||
        (fields.size() == 5 && !Unescaped(fields[4], &settings->copy)))
        return false;
    for (size_t i = 0; i < std::size(kSources); i++) {
        if (source == kSources[i]) {
            settings->source = static_cast<SettingsInUse::Source>(i);
            return true;
        }
    }
    return false;
}

bool ParseDevice(const std::vector<std::string>& fields, DeviceState* device)
{
    std::string role;
    return fields.size() == 8 && Unescaped(fields[1], &device->node) &&
           Unescaped(fields[2], &role) && RoleNamed(role, &device->decision.role) &&
           Unescaped(fields[3], &device->ids) && Unescaped(fields[4], &device->link) &&
           Unescaped(fields[5], &device->name) && Unescaped(fields[6], &device->decision.reason) &&
           Unescaped(fields[7], &device->settings);
}

bool ParseProcess(const std::vector<std::string>& fields, DaemonProcess* process)
{
    uint64_t pid = 0;
    if (fields.size() != 3 || !Whole(fields[1], &pid) || !Whole(fields[2], &process->started) ||
        pid == 0 || pid > INT32_MAX)
        return false;
    process->pid = static_cast<pid_t>(pid);
    return true;
}

// Field 22 of /proc/PID/stat: the process's start, in clock ticks since
// boot. Its name, field 2, is in parentheses and may hold anything, so the
// fields are counted from the last ")".
bool StartOf(pid_t pid, uint64_t* started)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    const char* at = std::strrchr(text, ')');
    if (at == nullptr)
        return false;
    at++;
    // Fields 3 to 21 come before the start time.
    for (int field = 3; field <= 22; field++) {
        char* end = nullptr;
        // Each round starts before a field: spaces are skipped, then strchr goes to the space
        // after it. After the name, round 3 steps over the state letter, round 4 over the parent's
        // pid, and round 22 reads the number.
        while (*at == ' ')
            at++;
        if (field == 22) {
            *started = std::strtoull(at, &end, 10);
            return end != at;
        }
        at = std::strchr(at, ' ');
        if (at == nullptr)
            return false;
    }
    return false;
}

// Reads a regular file of at most limit bytes without waiting on it: a
// FIFO or a device put in its place is refused, not read.
std::string ReadSmallFile(const std::string& path, size_t limit)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type is then checked on the descriptor, so the file
    // checked is the file read.
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        FailStep(errno, "cannot read " + Printable(path));
    struct stat status;
    if (fstat(fd.Get(), &status) != 0)
        FailStep(errno, "cannot read " + Printable(path));
    if (!S_ISREG(status.st_mode))
        FailStep(0, "cannot read " + Printable(path) + ": not a regular file");
    std::string text;
    // One byte more than allowed, so that a file too large shows itself without being read whole:
    // with a limit of 10, a total of 11 is refused.
    text.resize(limit + 1);
    size_t have = 0;
    for (ssize_t got; have < text.size(); have += static_cast<size_t>(got)) {
        got = read(fd.Get(), &text[have], text.size() - have);
        if (got < 0 && errno == EINTR) {
            // continue still runs the loop's step, and adding -1 would move have back by a byte.
            got = 0;
            continue;
        }
        if (got < 0)
            FailStep(errno, "cannot read " + Printable(path));
        if (got == 0)
            break;
    }
    if (have > limit)
        FailStep(0, "cannot read " + Printable(path) + ": larger than " + std::to_string(limit) +
                        " bytes");
    text.resize(have);
    return text;
}

} // namespace

std::string StateText(const DaemonState& state)
{
    std::string text = std::string(kFirstLine) + "\nprocess\t" + std::to_string(state.process.pid) +
                       '\t' + std::to_string(state.process.started) + "\nsettings\t" +
                       kSources[state.settings.source] + '\t' + Escaped(state.settings.file) +
                       '\t' + Escaped(state.settings.saved) + '\t' + Escaped(state.settings.copy) +
                       '\n';
    for (const DeviceState& device : state.devices) {
        text += "device\t" + Escaped(device.node) + '\t' + RoleName(device.decision.role) + '\t' +
                Escaped(device.ids) + '\t' + Escaped(device.link) + '\t' + Escaped(device.name) +
                '\t' + Escaped(device.decision.reason) + '\t' + Escaped(device.settings) + '\n';
    }
    return text;
}

DaemonState ParseState(const std::string& text, const std::string& name)
{
    DaemonState state;
    bool processSeen = false, settingsSeen = false;
    size_t number = 0;
    for (size_t start = 0; start < text.size(); number++) {
        const size_t end = text.find('\n', start);
        const auto fail = [&] {
            FailStep(0, "line " + std::to_string(number + 1) + " of " + Printable(name) +
                            (end == std::string::npos ? " is cut short" : " does not read"));
        };
        // fail must not return: with end at npos, end + 1 would wrap to 0 and the text would be
        // read from its start again.
        if (end == std::string::npos)
            fail();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> fields = Fields(line);
        bool read = false;
        if (number == 0) {
            // A first line of "spindrel-state 1" asks for a restart; one without the prefix merely
            // does not read.
            if (line != kFirstLine && line.rfind(kFormat, 0) == 0)
                FailStep(0, Printable(name) + " was written by a spindrel daemon of another "
                                              "version: restart it (systemctl restart spindrel)");
            read = line == kFirstLine;
        } else if (fields[0] == "process" && !processSeen) {
            // The flags enforce the order: a second process line, or a settings line before the
            // first, enters no branch, leaves read false and fails.
            read = processSeen = ParseProcess(fields, &state.process);
        } else if (fields[0] == "settings" && processSeen && !settingsSeen) {
            read = settingsSeen = ParseSettings(fields, &state.settings);
        } else if (fields[0] == "device" && settingsSeen) {
            DeviceState device;
            read = ParseDevice(fields, &device);
            state.devices.push_back(device);
        }
        if (!read)
            fail();
    }
    if (!settingsSeen)
        FailStep(0, Printable(name) + " does not name the daemon's process and settings");
    return state;
}

DaemonProcess ThisProcess()
{
    DaemonProcess process;
    process.pid = getpid();
    if (!StartOf(process.pid, &process.started))
        FailStep(errno != 0 ? errno : EIO, "cannot read this process's start time");
    return process;
}

// False for a process that is gone and for a new one under its pid: 500 started at tick 9000 is
// not 500 started at tick 120.
bool Runs(const DaemonProcess& process)
{
    uint64_t started = 0;
    return StartOf(process.pid, &started) && started == process.started;
}

RuntimeFolder RuntimeFolder::OfThisMachine()
{
    return RuntimeFolder(ServiceFolder("RUNTIME_DIRECTORY", "/run/spindrel"));
}

// Returns an empty Descriptor when another holds the lock, and throws for other failures. The lock
// lasts as long as the open file, so the caller keeps the result for as long as the lock is to
// count.
Descriptor RuntimeFolder::TakeLock() const
{
    if (mkdir(fPath.c_str(), 0755) != 0 && errno != EEXIST)
        FailStep(errno, "cannot make " + Printable(fPath));
    const std::string path = LockPath();
    Descriptor lock(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat status;
    if (lock.Valid() && fstat(lock.Get(), &status) == 0 &&
        ((status.st_mode & 077) != 0 || status.st_uid != geteuid())) {
        // A lock others could open, from an older daemon: whoever holds it
        // keeps the old one, and this one is new.
        unlink(path.c_str());
        // O_EXCL makes the open fail if another process put a file there since the unlink, rather
        // than take up that file.
        lock = Descriptor(
            open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (!lock.Valid())
        FailStep(errno, "cannot open " + Printable(path));
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Descriptor();
        FailStep(errno, "cannot lock " + Printable(path));
    }
    return lock;
}

namespace {

void WriteWhole(const std::string& path, const std::string& text)
{
    if (const int error = WriteFileWhole(path, text); error != 0)
        FailStep(error, "cannot write " + Printable(path));
}

} // namespace

void RuntimeFolder::WriteState(const DaemonState& state) const
{
    WriteWhole(StatePath(), StateText(state));
}

// told goes last and unescaped, as ReadVerdict takes all after the first line feed, further lines
// included.
void RuntimeFolder::WriteVerdict(const ReloadVerdict& verdict) const
{
    WriteWhole(VerdictPath(), (verdict.applied ? "applied " : "refused ") +
                                  std::to_string(verdict.number) + '\n' + verdict.told);
}

std::optional<ReloadVerdict> RuntimeFolder::ReadVerdict() const
{
    const std::string path = VerdictPath();
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
        return std::nullopt;
    const std::string text = ReadSmallFile(path, kMaxStateBytes);
    const size_t end = text.find('\n');
    const size_t space = text.find(' ');
    ReloadVerdict verdict;
    const std::string outcome = text.substr(0, space);
    if (end == std::string::npos || space > end || (outcome != "applied" && outcome != "refused") ||
        !Whole(text.substr(space + 1, end - space - 1), &verdict.number))
        FailStep(0, "line 1 of " + Printable(path) + " does not read");
    verdict.applied = outcome == "applied";
    verdict.told = text.substr(end + 1);
    return verdict;
}

void RuntimeFolder::RemoveState() const
{
    // The lock file stays: were it removed, a second daemon could lock a new file of that name
    // while the first still held the old one. A file already gone is no failure.
    unlink(StatePath().c_str());
    unlink(VerdictPath().c_str());
}

std::optional<DaemonState> RuntimeFolder::ReadState() const
{
    const std::string path = StatePath();
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
        return std::nullopt;
    return ParseState(ReadSmallFile(path, kMaxStateBytes), path);
}
