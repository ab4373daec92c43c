// A settings file as the Linux host reads it: loaded once, as the add-on
// loads it, and read both ways: by the add-on's reading of the top level,
// which check tells as it tells the add-on's, and by the Linux host's, which
// makes a record for the top level and one for each device block.
#ifndef SPINDREL_LINUX_FILE_H
#define SPINDREL_LINUX_FILE_H

#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"

#include <string>

class LinuxFile
{
  public:
    // Loads path ("-" for standard input). Throws std::bad_alloc when memory
    // runs out.
    explicit LinuxFile(std::string path) : fFile(std::move(path)), fLinux(fFile.Source().Handle())
    {
    }

    const LoadedFilter& File() const { return fFile; }
    const SettingsSource& Source() const { return fFile.Source(); }
    bool Taken() const { return fFile.Taken(); }
    const LinuxSettings& Linux() const { return fLinux; }
    // The settings a block gives, as spindrel devices names them: "the
    // block on line 12 (device "Logitech MX Master 3")", or "the top-level
    // settings" for null.
    std::string BlockText(const DeviceBlock* block) const;

  private:
    LoadedFilter fFile;
    LinuxSettings fLinux;
};

#endif // SPINDREL_LINUX_FILE_H
