// A settings file read once, as the add-on reads it, with the bytes the
// library read kept, so that a place in the file can be shown to the user as
// a line and a column.
#ifndef SPINDREL_SETTINGS_SOURCE_H
#define SPINDREL_SETTINGS_SOURCE_H

#include "settings/settings_report.h"
#include "text/Place.h"

#include <string>
#include <string_view>
#include <vector>

class SettingsSource
{
  public:
    // Loads path exactly as the add-on does; "-" is standard input, read to
    // its end whatever kind of file it is. Throws std::bad_alloc when memory
    // runs out, where the add-on would quietly run its built-in settings.
    explicit SettingsSource(std::string path);
    ~SettingsSource();
    SettingsSource(const SettingsSource&) = delete;
    SettingsSource& operator=(const SettingsSource&) = delete;

    // The path as given; "<stdin>" for "-".
    const std::string& Name() const { return fName; }
    const settings_report& Report() const { return fReport; }
    // The loaded tree, owned by this source, or null when the add-on would
    // not take the file.
    loaded_settings* Handle() const { return fHandle; }

    // Where a word of the tree (a name or a value) stands in the file.
    size_t OffsetOf(const char* word) const;
    // The place of a byte of the file, its line's text included; an offset
    // at or past the end is the end's place.
    Place PlaceAt(size_t offset) const;
    Place PlaceOf(const char* word) const { return PlaceAt(OffsetOf(word)); }
    // The bytes read, or none when the file could not be read.
    std::string_view Bytes() const;

  private:
    std::string fName;
    settings_report fReport{};
    loaded_settings* fHandle = nullptr;
    std::vector<size_t> fLineStarts; // the offset of each line's first byte
};

#endif // SPINDREL_SETTINGS_SOURCE_H
