/*
 * Clears away what the earlier setup left under /etc/interception and brings edited settings to
 * the path the daemon reads. The jobs file and the descriptions go through RemoveIfSetups, which
 * deletes a file if it begins with kOldHeader; the settings file is compared with
 * ShippedSettings() instead. A file that is missing ends its step quietly, and a step that fails
 * does not stop the next.
 */
#include "daemon/MoveOver.h"

#include "evdev/LinuxDefaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// What the old setup wrote, and how each of its files began.
const char kOldJobs[] = "/etc/interception/udevmon.d/spindrel.yaml";
const char kOldDescriptions[] = "/etc/interception/spindrel";
const char kOldSettings[] = "/etc/interception/spindrel.settings";
const char kOldHeader[] =
    "# Written by spindrel setup, which rewrites this file when run again and\n"
    "# removes it with --remove.\n";

bool Read(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

bool WrittenBySetup(const std::string& path)
{
    std::string text;
    // The size leaves out the array's closing zero byte. A file shorter than the header compares
    // unequal, so it is kept.
    return Read(path, &text) && text.compare(0, sizeof kOldHeader - 1, kOldHeader) == 0;
}

// "mouse-3.yaml": the names setup gave the descriptions.
bool DescriptionName(const char* name)
{
    if (std::strncmp(name, "mouse-", 6) != 0)
        return false;
    const char* digits = name + 6;
    // For "mouse-3.yaml" count is 1 and ".yaml" remains; "mouse-.yaml" has count 0 and is refused,
    // as is "mouse-3.yaml.bak".
    size_t count = std::strspn(digits, "0123456789");
    return count > 0 && std::strcmp(digits + count, ".yaml") == 0;
}

class Mover
{
  public:
    Mover(const std::string& root, const std::function<void(const std::string&)>& say)
        : fRoot(root), fSay(say)
    {
    }

    bool RemoveIfSetups(const std::string& path)
    {
        // The root goes into the file calls, while the messages name the path without it.
        if (!WrittenBySetup(fRoot + path))
            return false;
        if (unlink((fRoot + path).c_str()) != 0) {
            fSay("cannot remove " + path + ", which spindrel setup wrote: " + std::strerror(errno));
            return false;
        }
        fSay("removed " + path + ", which spindrel setup wrote: spindrel daemon does its work");
        return true;
    }

    void RemoveDescriptions()
    {
        const std::string folder = fRoot + kOldDescriptions;
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr)
            return;
        // The names are gathered first, so that nothing is deleted from the folder while readdir
        // is still walking it.
        std::vector<std::string> names;
        while (const dirent* entry = readdir(listing)) {
            if (DescriptionName(entry->d_name))
                names.push_back(entry->d_name);
        }
        closedir(listing);
        for (const std::string& name : names)
            RemoveIfSetups(std::string(kOldDescriptions) + "/" + name);
        // Only an empty folder goes.
        rmdir(folder.c_str());
    }

    void CarrySettings()
    {
        std::string old, current;
        if (!Read(fRoot + kOldSettings, &old))
            return;
        const std::string target = fRoot + kLinuxSettingsPath;
        // A target that cannot be read counts as shipped, so the old settings may take its place.
        const bool shipped = !Read(target, &current) || current == ShippedSettings();
        if (old == ShippedSettings()) {
            if (unlink((fRoot + kOldSettings).c_str()) == 0)
                fSay(std::string("removed ") + kOldSettings + ", the example spindrel setup wrote");
            return;
        }
        if (!shipped) {
            fSay(std::string(kOldSettings) + " is no longer read, and " + kLinuxSettingsPath +
                 " is yours already: both are kept");
            return;
        }
        // Written beside the target, so that the rename stays within one file system and replaces
        // the target in one step. The old file is unlinked after that has succeeded.
        const std::string temporary = target + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << old;
        out.close();
        // Tested after close, which flushes: a write that fails late is noticed before the target
        // is replaced.
        if (!out || rename(temporary.c_str(), target.c_str()) != 0) {
            fSay(std::string("cannot carry ") + kOldSettings + " to " + kLinuxSettingsPath + ": " +
                 std::strerror(errno) + "; it is kept where it is, and no longer read");
            unlink(temporary.c_str());
            return;
        }
        unlink((fRoot + kOldSettings).c_str());
        fSay(std::string("carried your ") + kOldSettings + " to " + kLinuxSettingsPath +
             ", where the daemon reads it");
    }

  private:
    // Both members are references, so a Mover must not outlive the arguments it was made from.
    const std::string& fRoot;
    const std::function<void(const std::string&)>& fSay;
};

} // namespace

bool MoveOverOldJobs(const std::string& root, const std::function<void(const std::string&)>& say)
{
    Mover mover(root, say);
    // This result alone is returned: removed descriptions or carried settings do not ask for a
    // restart of udevmon.
    const bool jobsRemoved = mover.RemoveIfSetups(kOldJobs);
    mover.RemoveDescriptions();
    mover.CarrySettings();
    return jobsRemoved;
}
