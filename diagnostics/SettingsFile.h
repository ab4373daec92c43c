// A settings file as `spindrel check` and `spindrel explain` see it: read
// once, as the add-on reads it, and read into a filter's settings record by
// the add-on's own reading, which also says how each key was read.
#ifndef SPINDREL_SETTINGS_FILE_VIEW_H
#define SPINDREL_SETTINGS_FILE_VIEW_H

#include "SettingsSource.h"

#include <SettingsReading.h>
#include <Spindrel.h>

#include <string>

class SettingsFile
{
  public:
    // Loads path ("-" for standard input) and reads it; a file the add-on
    // does not take gives the initial settings, as in the add-on.
    explicit SettingsFile(std::string path)
        : fSource(std::move(path)), fFilter(fSource.Handle(), &fReadings)
    {
    }

    const SettingsSource& Source() const { return fSource; }
    // Whether the add-on takes the file; when it does not, it runs with the
    // initial settings.
    bool Taken() const { return fSource.Handle() != nullptr; }
    // A filter with the settings the file gives; its readings, one per key
    // in the order of kSettingKeys.
    Spindrel& Filter() { return fFilter; }
    const Spindrel& Filter() const { return fFilter; }
    const SettingsReadings& Readings() const { return fReadings; }

  private:
    SettingsSource fSource;
    SettingsReadings fReadings;
    Spindrel fFilter;
};

#endif // SPINDREL_SETTINGS_FILE_VIEW_H
