// The kernel's names for evdev event types, codes, input properties and
// buses, as <linux/input-event-codes.h> and <linux/input.h> define them and
// as libevdev and the interception-tools read them back. The tables are
// generated from those headers at build time.
#ifndef SPINDREL_INPUT_NAMES_H
#define SPINDREL_INPUT_NAMES_H

#include <optional>
#include <string_view>

// The name of an event type ("EV_REL"), or null when the kernel names none.
const char* EventTypeName(unsigned type);
// The name of a code of an event type ("REL_WHEEL"), or null when the kernel
// names none, or the type has no named codes.
const char* EventCodeName(unsigned type, unsigned code);
// The name of an input property ("INPUT_PROP_POINTER"), or null.
const char* PropertyName(unsigned property);
// The name of a bus ("BUS_USB"), or null.
const char* BusName(unsigned bus);

// The value a name stands for; nothing for a name the kernel does not define.
std::optional<unsigned> EventTypeNamed(std::string_view name);
std::optional<unsigned> EventCodeNamed(unsigned type, std::string_view name);
std::optional<unsigned> PropertyNamed(std::string_view name);

// The evdev driver's version (EV_VERSION), which every event device reports
// and udevmon's DRIVER_VERSION matches.
unsigned EvdevDriverVersion();

#endif // SPINDREL_INPUT_NAMES_H
