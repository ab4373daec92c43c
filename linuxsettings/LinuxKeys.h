// The keys only the Linux host reads, at the top level or in a device
// block: one table, a row a key, and every fact about a key in its row: its
// name and kind, what it takes, its default, the field of a record it
// fills, and its words for explain, check and the documents. Reading,
// check, explain (text and JSON), the man page and the settings reference's
// table are all made from the rows. The add-on never reads them.
#ifndef SPINDREL_LINUX_KEYS_H
#define SPINDREL_LINUX_KEYS_H

#include "linuxsettings/WheelCurve.h"
#include "linuxsettings/WheelSpeed.h"

#include <string>

struct HostRecord;

enum class LinuxKeyKind
{
    Speed,   // a WheelSpeed
    Boolean, // the settings library's boolean words; the key alone is true
    Curve,   // a WheelCurve: on, off, or points (WheelCurve.h)
    Window   // the debounce's milliseconds, or off (DebounceWindow.h)
};

// A Linux key's value, of any kind: only the member of its kind counts.
struct LinuxValue
{
    WheelSpeed speed;
    bool flag = false;
    WheelCurve curve;  // off: count 0
    uint32 window = 0; // ms; 0: off
};

// The rows, in order.
enum LinuxKeyIndex
{
    kWheelSpeed,
    kHorizontalWheelSpeed,
    kHighResolutionWheel,
    kWheelAcceleration,
    kWheelDebounce,
    kIgnore,
    kLinuxKeyCount
};

struct LinuxKey
{
    LinuxKeyIndex index; // its row's: a static_assert holds them in step
    const char* name;
    LinuxKeyKind kind;
    const char* argument; // what it takes, for the man page: "SPEED"
    const char* takes;    // what it takes, in words, for the settings reference
    bool blocksOnly;      // read in device blocks only
    // The value of an absent key, or of one whose value does not read (a
    // curve and a window are then off).
    LinuxValue initial;
    // The key whose value is the default, or -1 where initial is.
    int sameAs;
    // The record's field the key fills, and its value there.
    void (*fill)(HostRecord& record, const LinuxValue& value);
    LinuxValue (*of)(const HostRecord& record);
    const char* summary;   // one line, for the settings reference's table
    const char* paragraph; // for the man page
};

// The parameter that opens a device block.
inline constexpr const char* kDeviceBlock = "device";

extern const LinuxKey kLinuxKeys[kLinuxKeyCount];

// The key of that name, compared exactly, or null.
const LinuxKey* FindLinuxKey(const char* name);

// A value as explain shows it: "7/20 (0.35)", "true", "8:1 20:2", "60 ms",
// "off".
std::string LinuxValueText(const LinuxKey& key, const LinuxValue& value);
// A value as explain --json gives it: a string, true or false, or a number.
std::string LinuxValueJson(const LinuxKey& key, const LinuxValue& value);
// The default in words: "that of wheel_speed", or the initial value as
// explain shows it.
std::string LinuxDefaultText(const LinuxKey& key);

#endif // SPINDREL_LINUX_KEYS_H
