// A machine's input devices as files, for setup to read: sysfs and /dev/input
// laid out as the kernel and udev lay them out, since the machines the tests
// run on have no input devices.
//
// Stands for: /sys/class/input/eventN, a link to
// /sys/devices/.../inputM/eventN, whose "device" links back to that inputM;
// inputM holds name, phys, uniq, properties, id/{bustype,vendor,product,
// version} (four hex digits) and capabilities/{ev,key,rel,abs,msc,led}
// (bitmasks as the kernel prints them: unsigned long words in hex, unpadded,
// the most significant first, leading zero words left out, a zero word
// inside written 0); and udev's links in /dev/input/by-id and by-path, each
// a relative link to ../eventN.
#ifndef SPINDREL_TEST_FAKE_MACHINE_H
#define SPINDREL_TEST_FAKE_MACHINE_H

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct FakeDevice
{
    std::string name;
    // The folder under /sys/devices that holds the inputM folder:
    // "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:046D:C077.0001/input".
    std::string parent;
    unsigned bustype = 0x03;
    unsigned vendor = 0;
    unsigned product = 0;
    unsigned version = 0x0111;
    std::string phys;
    std::string uniq;
    std::vector<unsigned> properties;
    std::map<unsigned, std::vector<unsigned>> codes; // event type to codes; EV_SYN is added
    std::vector<std::string> byId;                   // link names
    std::vector<std::string> byPath;
};

// The kernel's text of a bitmask of the bits given.
inline std::string KernelBitmaskText(const std::vector<unsigned>& bits)
{
    constexpr unsigned kWordBits = sizeof(unsigned long) * CHAR_BIT;
    std::vector<unsigned long> words(1, 0);
    for (unsigned bit : bits) {
        if (bit / kWordBits >= words.size())
            words.resize(bit / kWordBits + 1, 0);
        words[bit / kWordBits] |= 1UL << (bit % kWordBits);
    }
    while (words.size() > 1 && words.back() == 0)
        words.pop_back();
    std::string text;
    for (size_t i = words.size(); i-- > 0;) {
        char word[24];
        std::snprintf(word, sizeof word, "%lx", words[i]);
        text += word;
        text += i > 0 ? " " : "\n";
    }
    return text;
}

class FakeMachine
{
  public:
    explicit FakeMachine(std::filesystem::path root) : fRoot(std::move(root))
    {
        std::filesystem::create_directories(fRoot / "sys/class/input");
        std::filesystem::create_directories(fRoot / "dev/input");
    }

    const std::filesystem::path& Root() const { return fRoot; }

    // Adds the device as the next input and event number; returns its node,
    // "/dev/input/eventN".
    std::string Add(const FakeDevice& device)
    {
        const int n = fNext++;
        const std::string input = "input" + std::to_string(n + 10);
        const std::string event = "event" + std::to_string(n);
        const std::filesystem::path inputDir = fRoot / "sys/devices" / device.parent / input;
        std::filesystem::create_directories(inputDir / "id");
        std::filesystem::create_directories(inputDir / "capabilities");
        std::filesystem::create_directories(inputDir / event);
        Write(inputDir / "name", device.name + "\n");
        Write(inputDir / "phys", device.phys + "\n");
        Write(inputDir / "uniq", device.uniq + "\n");
        Write(inputDir / "properties", KernelBitmaskText(device.properties));
        const std::pair<const char*, unsigned> ids[] = {{"bustype", device.bustype},
                                                        {"vendor", device.vendor},
                                                        {"product", device.product},
                                                        {"version", device.version}};
        for (const auto& [file, id] : ids) {
            char text[8];
            std::snprintf(text, sizeof text, "%04x\n", id);
            Write(inputDir / "id" / file, text);
        }
        std::vector<unsigned> types = {0}; // EV_SYN
        for (const auto& [type, codes] : device.codes)
            types.push_back(type);
        Write(inputDir / "capabilities/ev", KernelBitmaskText(types));
        const std::pair<unsigned, const char*> files[] = {
            {0x01, "key"}, {0x02, "rel"}, {0x03, "abs"}, {0x04, "msc"},
            {0x05, "sw"},  {0x11, "led"}, {0x12, "snd"}, {0x15, "ff"}};
        for (const auto& [type, file] : files) {
            const auto found = device.codes.find(type);
            Write(inputDir / "capabilities" / file,
                  KernelBitmaskText(found != device.codes.end() ? found->second
                                                                : std::vector<unsigned>{}));
        }
        // eventN/device -> ../../inputM, and the class links.
        std::filesystem::create_directory_symlink("../../" + input, inputDir / event / "device");
        const std::string fromClass = "../../devices/" + device.parent + "/" + input;
        std::filesystem::create_directory_symlink(fromClass, fRoot / "sys/class/input" / input);
        std::filesystem::create_directory_symlink(fromClass + "/" + event,
                                                  fRoot / "sys/class/input" / event);
        Write(fRoot / "dev/input" / event, "");
        for (const std::string& link : device.byId)
            Link("by-id", link, event);
        for (const std::string& link : device.byPath)
            Link("by-path", link, event);
        return "/dev/input/" + event;
    }

    // udev's link, pointing at the event node; a later device of the same
    // link takes it over, as udev does.
    void Link(const char* folder, const std::string& name, const std::string& event)
    {
        const std::filesystem::path dir = fRoot / "dev/input" / folder;
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir / name);
        std::filesystem::create_symlink("../" + event, dir / name);
    }

  private:
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path fRoot;
    int fNext = 0;
};

#endif // SPINDREL_TEST_FAKE_MACHINE_H
