// A filter made from a settings file as the spindrel command hosts it: the
// file read once, as the add-on reads it, and read into the filter's settings
// record by the add-on's own reading, which also says how each key was read.
// The verbs that run the filter and those that explain a file share it.
#ifndef SPINDREL_LOADED_FILTER_H
#define SPINDREL_LOADED_FILTER_H

#include "addon/SettingsReading.h"
#include "addon/Spindrel.h"
#include "hosting/SettingsSource.h"

#include <memory>
#include <string>

class LoadedFilter
{
  public:
    // Loads path ("-" for standard input) and reads it; a file the add-on
    // does not take gives the initial settings, as in the add-on. Throws
    // std::bad_alloc when memory runs out.
    explicit LoadedFilter(std::string path)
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

// A filter made exactly as the add-on makes its own, from the file at path
// instead of the add-on's: loaded with load_driver_settings_from_path, read,
// and released. Throws std::bad_alloc when memory is short.
std::unique_ptr<Spindrel> FilterFromFile(const char* path);

#endif // SPINDREL_LOADED_FILTER_H
