// The Linux host's reading of a settings file: the top-level record, and one
// for each device block,
//
//     device "Logitech MX Master 3" 046d:4082 {
//         wheel_speed 1/2
//     }
//
// A block takes the top-level value of every key it leaves out. Its add-on
// keys are read by the add-on's own reading (ReadSettings) of the top level
// followed by the block, where the last parameter of a name counts, so that
// a value reads in a block exactly as it reads at the top level; the Linux
// keys (LinuxKeys.h) are read here. Nothing in a block makes the file
// unusable: a bad selector matches nothing, and an unknown key or a nested
// block is left out.
#ifndef SPINDREL_LINUX_SETTINGS_H
#define SPINDREL_LINUX_SETTINGS_H

#include "addon/SettingsReading.h"
#include "addon/Spindrel.h"
#include "linuxsettings/DebounceWindow.h"
#include "linuxsettings/DeviceSelector.h"
#include "linuxsettings/LinuxKeys.h"
#include "linuxsettings/WheelCurve.h"

#include <cstddef>
#include <memory>
#include <vector>

// What the Linux host does to the scrolling that goes out, after the
// filter's rule.
struct WheelShape
{
    WheelSpeed horizontal, vertical;
    bool highResolution = true; // the copy may declare high resolution
    WheelCurve curve;           // acceleration, when on
    uint32 debounce = 0;        // the window of the debounce in ms; 0: off

    bool IsIdentity() const { return horizontal.IsOne() && vertical.IsOne(); }
    bool IsWhole() const { return horizontal.IsWhole() && vertical.IsWhole(); }
    // Whether the acceleration or the debounce is on.
    bool IsFelt() const { return curve.IsOn() || debounce > 0; }
};

// Where a Linux key's value came from.
enum class LinuxSource
{
    Absent,  // not given: the default, or for horizontal_wheel_speed wheel_speed's
    Value,   // the first value of the parameter that counts
    NoValue, // the key alone: true for a boolean; a speed stays at its default
    NotRead  // a value that does not read: the default
};

struct LinuxReading
{
    explicit LinuxReading(const LinuxKey* of = nullptr) : key(of) {}

    const LinuxKey* key;
    LinuxSource source = LinuxSource::Absent;
    // The parameter that counts, at the top level or in the block; null
    // when absent.
    const settings_parameter* parameter = nullptr;
    // Why it did not read, when NotRead (a curve's or a window's also for
    // the key alone, NoValue).
    SpeedFault fault = SpeedFault::None;
    CurveFault curve;
    WindowFault window = WindowFault::None;
};

// One record: the filter's settings, the Linux host's, and how each key was
// read.
struct HostRecord
{
    // Reads view, the top level or the top level and a block, with the
    // add-on's reading; the Linux keys are read by the caller.
    explicit HostRecord(loaded_settings* view) : filter(view, &readings) {}
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    SettingsReadings readings; // before filter, which fills them
    Spindrel filter;
    WheelShape wheel;
    bool ignore = false;
    bool inBlock = false; // a device block's record, not the top level's
    // The Linux host switched second-wheel detection off (LinuxDefaults.h).
    bool detectionOff = false;
    LinuxReading keys[kLinuxKeyCount];
};

// How many blocks a message of many tells one by one (blocks that can never
// apply, blocks that name no device plugged in) before it counts the rest.
inline constexpr size_t kMostBlocksTold = 20;

class DeviceBlock
{
  public:
    // Reads the block of line (a top-level device parameter) over topKeys,
    // the top level's keys without its blocks, which must outlive it.
    DeviceBlock(const loaded_settings* topKeys, const settings_parameter& line);
    DeviceBlock(const DeviceBlock&) = delete;
    DeviceBlock& operator=(const DeviceBlock&) = delete;

    const settings_parameter& Line() const { return *fLine; }
    const std::vector<Selector>& Selectors() const { return fSelectors; }
    const HostRecord& Record() const { return *fRecord; }
    // The block's own parameters as a handle of their own, for check's
    // reading of them (the library's lookups take no const handle).
    loaded_settings* Own() const { return &fOwn; }
    bool Matches(const DeviceIdentity& device) const;

  private:
    const settings_parameter* fLine;
    std::vector<Selector> fSelectors;
    std::vector<settings_parameter> fMerged; // the top level, then the block
    loaded_settings fView;                   // over fMerged
    mutable loaded_settings fOwn;            // over the block's parameters
    std::unique_ptr<HostRecord> fRecord;
};

class LinuxSettings
{
  public:
    // Reads handle, which may be null (no file: every default) and must
    // outlive this. Throws std::bad_alloc when memory runs out.
    explicit LinuxSettings(loaded_settings* handle);
    LinuxSettings(const LinuxSettings&) = delete;
    LinuxSettings& operator=(const LinuxSettings&) = delete;

    // The handle read, or null.
    const loaded_settings* Handle() const { return fHandle; }
    const HostRecord& TopLevel() const { return *fTopLevel; }
    // The device blocks, in file order.
    const std::vector<std::unique_ptr<DeviceBlock>>& Blocks() const { return fBlocks; }
    // The first block that matches the device, or null.
    const DeviceBlock* BlockFor(const DeviceIdentity& device) const;
    const HostRecord& RecordFor(const DeviceIdentity& device) const;

  private:
    const loaded_settings* fHandle;
    std::unique_ptr<HostRecord> fTopLevel;
    std::vector<settings_parameter> fTopKeys; // the top level, without its blocks
    loaded_settings fTopKeysView{};           // over fTopKeys
    std::vector<std::unique_ptr<DeviceBlock>> fBlocks;
};

#endif // SPINDREL_LINUX_SETTINGS_H
