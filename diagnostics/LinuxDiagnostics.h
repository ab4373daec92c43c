// What check says of the parts of a file only the Linux host reads: its
// keys, at the top level and in device blocks, and the blocks themselves.
#ifndef SPINDREL_LINUX_DIAGNOSTICS_H
#define SPINDREL_LINUX_DIAGNOSTICS_H

#include "diagnostics/KeyChecks.h"
#include "linuxsettings/LinuxSettings.h"

#include <string>

// Warns, in out, of each Linux key's value that does not read, of a key
// given again, extra values and blocks under keys; of ignore outside a
// block; and in each device block of a selector that is none, of no
// selector, of a block that can never apply as earlier ones take every
// device it names, of an unknown key and of a nested block. The add-on's
// keys in a block are checked as at the top level.
void CheckLinuxSettings(Collector& out, const LinuxSettings& host);

// "wheel_speed, horizontal_wheel_speed, ... and ignore".
std::string LinuxKeyList();

#endif // SPINDREL_LINUX_DIAGNOSTICS_H
