/*
 * Builds the list of input devices from sysfs and the links in /dev/input, all read under a given
 * root folder. ScanInputDevices takes the eventN entries in number order, counts those made by
 * uinput, and has a DeviceReader fill an InputDevice from each other one; a device that cannot be
 * read is noted and the scan goes on. Links are attached last, once the device list is complete.
 * Has and HasProperty use binary search, so the code and property lists must stay in the ascending
 * order ParseKernelBitmask gives them.
 */
#include "setup/InputDevices.h"

#include "setup/MachineFiles.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A sysfs attribute is at most a page.
constexpr size_t kMaxAttributeBytes = 4096;

// The capability files of the types whose codes sysfs lists.
struct CapabilityFile
{
    unsigned type;
    const char* file;
};
// A type outside this table can still be present in a device, with an empty list of codes.
constexpr CapabilityFile kCapabilityFiles[] = {
    {EV_KEY, "key"}, {EV_REL, "rel"}, {EV_ABS, "abs"}, {EV_MSC, "msc"},
    {EV_SW, "sw"},   {EV_LED, "led"}, {EV_SND, "snd"},
};

bool Contains(const std::vector<unsigned>& sorted, unsigned value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

// Reads an attribute's text, without the newline sysfs ends it with.
bool ReadAttribute(const fs::path& path, std::string* text, std::string* error)
{
    if (const int failure = ReadFileText(path.string(), kMaxAttributeBytes, text)) {
        *error = std::strerror(failure);
        return false;
    }
    // ReadFileText reads up to one byte past the limit, so 4097 bytes here mean the file is too
    // long.
    if (text->size() > kMaxAttributeBytes) {
        *error = "longer than a sysfs attribute can be";
        return false;
    }
    if (!text->empty() && text->back() == '\n')
        text->pop_back();
    return true;
}

// Takes lowercase digits only: "1f" gives 1 * 16 + 15 = 31. With maxDigits of 16 or less the value
// fits 64 bits. A bad digit part-way leaves *value partly built, so it counts only when the result
// is true.
bool ParseHexWord(std::string_view digits, unsigned maxDigits, unsigned long long* value)
{
    if (digits.empty() || digits.size() > maxDigits)
        return false;
    *value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        *value = *value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// An id file: four hex digits.
bool ParseId(std::string_view text, unsigned* id)
{
    unsigned long long value = 0;
    // The length is tested here because ParseHexWord also accepts fewer digits than its maximum.
    if (text.size() != 4 || !ParseHexWord(text, 4, &value))
        return false;
    *id = static_cast<unsigned>(value);
    return true;
}

// The number of an "eventN", for ordering; -1 for another name.
long EventNumber(std::string_view name)
{
    constexpr std::string_view prefix = "event";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return -1;
    long number = 0;
    for (char c : name.substr(prefix.size())) {
        // The bound is tested before each digit is added, so the number stays at or below 10000009
        // and fits a 32-bit long.
        if (c < '0' || c > '9' || number > 1000000)
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Where a link points, read under root: a relative target from the link's
// folder, an absolute one from root.
fs::path LinkTarget(const fs::path& root, const fs::path& link)
{
    std::error_code failed;
    const fs::path target = fs::read_symlink(link, failed);
    if (failed)
        return {};
    // Joining root with an absolute path would discard root, hence relative_path. With root /r, a
    // link in /r/dev/input/by-id to ../event3 gives /r/dev/input/event3. The path is normalised as
    // text, so the target need not exist.
    if (target.is_absolute())
        return (root / target.relative_path()).lexically_normal();
    return (link.parent_path() / target).lexically_normal();
}

// The path under root as the machine itself names it.
std::string OnTheMachine(const fs::path& root, const fs::path& path)
{
    // With root /r, /r/sys/devices/x becomes /sys/devices/x. This works on the text alone, so both
    // paths must be canonical.
    return "/" + path.lexically_relative(root).generic_string();
}

// Fills one InputDevice, which it does not own, from the "device" folder of an event entry. The
// caller sets the event name first, since error messages begin with it. After a failed Read the
// InputDevice is only partly filled.
class DeviceReader
{
  public:
    DeviceReader(const fs::path& root, const fs::path& eventDir, InputDevice* device)
        : fRoot(root), fInput(eventDir / "device"), fDevice(device)
    {
    }

    // False with *error naming the file and why.
    bool Read(std::string* error)
    {
        unsigned* const ids[] = {&fDevice->bustype, &fDevice->vendor, &fDevice->product,
                                 &fDevice->version};
        // Same order as ids above: the two arrays are walked with one index.
        const char* const idFiles[] = {"id/bustype", "id/vendor", "id/product", "id/version"};
        std::string text;
        for (size_t i = 0; i < std::size(ids); i++) {
            if (!Attribute(idFiles[i], &text, error))
                return false;
            if (!ParseId(text, ids[i]))
                return Refuse(idFiles[i], "not four hex digits", error);
        }
        if (!Attribute("name", &fDevice->name, error) ||
            !Attribute("phys", &fDevice->phys, error) ||
            !Attribute("uniq", &fDevice->uniq, error) ||
            !Bitmask("properties", &fDevice->properties, error))
            return false;
        std::vector<unsigned> types;
        if (!Bitmask("capabilities/ev", &types, error))
            return false;
        // Indexing creates an empty entry, which is what makes Has(type) true. This must come
        // before the loop below, which reads code files only for the types present.
        for (unsigned type : types)
            fDevice->codes[type];
        for (const CapabilityFile& file : kCapabilityFiles) {
            if (fDevice->Has(file.type) && !Bitmask(std::string("capabilities/") + file.file,
                                                    &fDevice->codes[file.type], error))
                return false;
        }
        std::error_code failed;
        // Follows the symbolic links of the class folder to the device's real place in sysfs.
        const fs::path input = fs::canonical(fInput, failed);
        if (failed)
            return Refuse("device", failed.message().c_str(), error);
        fDevice->sysfsPath = OnTheMachine(fRoot, input);
        return true;
    }

  private:
    bool Attribute(const std::string& file, std::string* text, std::string* error)
    {
        std::string why;
        if (!ReadAttribute(fInput / file, text, &why))
            return Refuse(file, why.c_str(), error);
        return true;
    }

    bool Bitmask(const std::string& file, std::vector<unsigned>* bits, std::string* error)
    {
        std::string text;
        if (!Attribute(file, &text, error))
            return false;
        if (!ParseKernelBitmask(text, KernelWordBits(), bits))
            return Refuse(file, "not a bitmask as the kernel writes it", error);
        return true;
    }

    // Returns false so that a caller can set the message and fail in one statement.
    bool Refuse(const std::string& file, const char* why, std::string* error)
    {
        *error = fDevice->event + ": " + file + ": " + why;
        return false;
    }

    fs::path fRoot;
    fs::path fInput;
    InputDevice* fDevice;
};

// root is canonical.
bool IsMadeByUinput(const fs::path& root, const fs::path& eventLink)
{
    std::error_code failed;
    const fs::path event = fs::canonical(eventLink, failed);
    // An entry that cannot be resolved is not counted as virtual; it goes on to DeviceReader like
    // the others.
    if (failed)
        return false;
    const std::string onMachine = OnTheMachine(root, event);
    constexpr std::string_view uinputDevices = "/sys/devices/virtual/input/";
    return onMachine.compare(0, uinputDevices.size(), uinputDevices) == 0;
}

// A machine without links of a kind has no such folder.
void AddLinks(const fs::path& root, const char* folder, std::vector<InputDevice>& devices)
{
    const fs::path dir = root / "dev/input" / folder;
    std::vector<std::string> names;
    ListFolder(dir, &names);
    for (const std::string& name : names) {
        std::error_code failed;
        if (!fs::is_symlink(dir / name, failed))
            continue;
        const fs::path target = LinkTarget(root, dir / name);
        for (InputDevice& device : devices) {
            // Both sides are normalised paths under root, so comparing them as text is enough. The
            // link is stored as the machine names it, without root.
            if (target == (root / "dev/input" / device.event).lexically_normal())
                device.links.push_back(std::string("/dev/input/") + folder + "/" + name);
        }
    }
}

} // namespace

bool InputDevice::Has(unsigned type) const
{
    return codes.count(type) > 0;
}

bool InputDevice::Has(unsigned type, unsigned code) const
{
    // find, unlike indexing, does not add the type, which would change the answer of Has(type).
    const auto found = codes.find(type);
    return found != codes.end() && Contains(found->second, code);
}

bool InputDevice::HasProperty(unsigned property) const
{
    return Contains(properties, property);
}

unsigned KernelWordBits()
{
    return static_cast<unsigned>(sizeof(unsigned long) * 8);
}

// Reads words of hex digits separated by single spaces, the most significant first. With 64-bit
// words, "3 1" gives bits 0, 64 and 65. An empty text or a doubled space yields an empty word and
// is refused. After a failure, bits may hold part of the result.
bool ParseKernelBitmask(std::string_view text, unsigned wordBits, std::vector<unsigned>* bits)
{
    bits->clear();
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(' ', start);
        words.push_back(
            text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    // The least significant word is the last.
    for (size_t i = words.size(); i-- > 0;) {
        unsigned long long word = 0;
        // Four bits to a digit: at most 16 digits for a 64-bit word. Fewer are accepted.
        if (!ParseHexWord(words[i], wordBits / 4, &word))
            return false;
        // Going from the last word to the first makes base rise, so the bits come out in ascending
        // order.
        const unsigned base = static_cast<unsigned>(words.size() - 1 - i) * wordBits;
        for (unsigned bit = 0; bit < wordBits; bit++) {
            if ((word >> bit) & 1)
                bits->push_back(base + bit);
        }
    }
    return true;
}

// Fails only when root or the class folder cannot be read. Results are added to *scan without
// clearing it, so it should start out empty.
bool ScanInputDevices(const std::string& rootText, InputDeviceScan* scan, std::string* error)
{
    std::error_code failed;
    // Paths on the machine are told apart from root's own by a canonical root.
    const fs::path root = fs::canonical(rootText.empty() ? "/" : rootText, failed);
    if (failed) {
        *error = rootText + ": " + failed.message();
        return false;
    }
    const fs::path classDir = root / "sys/class/input";
    std::vector<std::string> names;
    if (const int failure = ListFolder(classDir, &names)) {
        *error = classDir.string() + ": " + std::strerror(failure);
        return false;
    }
    std::vector<std::pair<long, std::string>> events;
    for (const std::string& name : names) {
        if (const long number = EventNumber(name); number >= 0)
            events.emplace_back(number, name);
    }
    // Sorted by number, so event2 comes before event10, which sorting by name would reverse.
    std::sort(events.begin(), events.end());

    for (const auto& [number, event] : events) {
        const fs::path eventDir = classDir / event;
        if (IsMadeByUinput(root, eventDir)) {
            scan->virtualDevices++;
            continue;
        }
        InputDevice device;
        device.event = event;
        device.node = "/dev/input/" + event;
        std::string why;
        if (!DeviceReader(root, eventDir, &device).Read(&why)) {
            scan->unreadable.push_back(why);
            continue;
        }
        scan->devices.push_back(std::move(device));
    }
    // by-id goes first because SelectorFor takes the first link it can use.
    AddLinks(root, "by-id", scan->devices);
    AddLinks(root, "by-path", scan->devices);
    return true;
}
