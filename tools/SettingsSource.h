// A settings file as the add-on will see it, kept with its original bytes so
// that a place in it can be shown to the user as a line and a column.
#ifndef SPINDREL_SETTINGS_SOURCE_H
#define SPINDREL_SETTINGS_SOURCE_H

#include <settings_report.h>

#include <memory>
#include <string>

struct SettingsUnloader
{
    void operator()(loaded_settings* handle) const { unload_driver_settings(handle); }
};
using SettingsHandle = std::unique_ptr<loaded_settings, SettingsUnloader>;

struct Location
{
    size_t line;   // from 1
    size_t column; // from 1, in bytes
};

class SettingsSource
{
  public:
    // Loads path exactly as the add-on does, and reads its bytes again for
    // showing places when it is a regular file.
    explicit SettingsSource(std::string path);

    const std::string& Path() const { return fPath; }
    const settings_report& Report() const { return fReport; }
    // The loaded tree, or null when the add-on would not take the file.
    const loaded_settings* Handle() const { return fHandle.get(); }
    loaded_settings* MutableHandle() const { return fHandle.get(); }

    // Where a word of the tree (a name or a value) stands in the file.
    size_t OffsetOf(const char* word) const;
    Location LocationOf(size_t offset) const;
    // The whole line that holds offset, without its line end.
    std::string LineAt(size_t offset) const;
    // The file's byte at offset, or NUL past its end.
    char ByteAt(size_t offset) const { return offset < fBytes.size() ? fBytes[offset] : '\0'; }
    // The offset of the first NUL byte within the file, or npos.
    size_t FirstNul() const;

  private:
    size_t LineStart(size_t offset) const;

    std::string fPath;
    settings_report fReport{};
    SettingsHandle fHandle;
    std::string fBytes;
};

#endif // SPINDREL_SETTINGS_SOURCE_H
