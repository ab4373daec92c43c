/*
 * Translates evdev numbers into the kernel's names and back, over constant tables brought in by
 * InputNames.inc. A public function picks a table, for codes by way of their event type, and gives
 * it to NameOf, a binary search by value, or to ValueOf, a scan by name. Results come straight
 * from the table entries, so callers have nothing to free. The .inc is included after InputName
 * because its entries are of that type.
 */
#include "setup/InputNames.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

struct InputName
{
    unsigned value;
    const char* name;
};

#include "setup/InputNames.inc"

// A value's name, and the other names that read as that value; the aliases
// end with a null name.
struct NameTable
{
    const InputName* begin;
    const InputName* end;
    const InputName* aliases;
};

template <size_t N>
constexpr NameTable TableOf(const InputName (&names)[N], const InputName* aliases)
{
    return {names, names + N, aliases};
}

// Pastes the alias table's name from the table's own, so kKeyNames needs a kKeyNamesAliases beside
// it in the .inc.
#define SPINDREL_NAME_TABLE(table) TableOf(table, table##Aliases)

// The code names of each event type that has them.
NameTable CodeTable(unsigned type)
{
    switch (type) {
    case EV_SYN:
        return SPINDREL_NAME_TABLE(kSynNames);
    case EV_KEY:
        return SPINDREL_NAME_TABLE(kKeyNames);
    case EV_REL:
        return SPINDREL_NAME_TABLE(kRelNames);
    case EV_ABS:
        return SPINDREL_NAME_TABLE(kAbsNames);
    case EV_MSC:
        return SPINDREL_NAME_TABLE(kMscNames);
    case EV_SW:
        return SPINDREL_NAME_TABLE(kSwNames);
    case EV_LED:
        return SPINDREL_NAME_TABLE(kLedNames);
    case EV_SND:
        return SPINDREL_NAME_TABLE(kSndNames);
    case EV_REP:
        return SPINDREL_NAME_TABLE(kRepNames);
    default:
        // An empty range without aliases makes both lookups find nothing, so callers need not
        // check the type first.
        return {nullptr, nullptr, nullptr};
    }
}

// The tables are in order of value.
const char* NameOf(NameTable table, unsigned value)
{
    // lower_bound stops at the first entry not below the value, which is a larger one where the
    // numbers have a gap: among 0, 1 and 3, asking for 2 lands on 3. The equality test below turns
    // that into null.
    const InputName* found = std::lower_bound(
        table.begin, table.end, value,
        [](const InputName& entry, unsigned wanted) { return entry.value < wanted; });
    return found != table.end && found->value == value ? found->name : nullptr;
}

std::optional<unsigned> ValueOf(NameTable table, std::string_view name)
{
    // The order by value is no help in finding a name, so this goes through the entries one by
    // one, and the aliases after them.
    for (const InputName* entry = table.begin; entry != table.end; entry++) {
        if (name == entry->name)
            return entry->value;
    }
    for (const InputName* alias = table.aliases; alias != nullptr && alias->name != nullptr;
         alias++) {
        if (name == alias->name)
            return alias->value;
    }
    return std::nullopt;
}

} // namespace

const char* EventTypeName(unsigned type)
{
    return NameOf(SPINDREL_NAME_TABLE(kEventTypeNames), type);
}

const char* EventCodeName(unsigned type, unsigned code)
{
    return NameOf(CodeTable(type), code);
}

const char* PropertyName(unsigned property)
{
    return NameOf(SPINDREL_NAME_TABLE(kPropertyNames), property);
}

const char* BusName(unsigned bus)
{
    return NameOf(SPINDREL_NAME_TABLE(kBusNames), bus);
}

std::optional<unsigned> EventTypeNamed(std::string_view name)
{
    return ValueOf(SPINDREL_NAME_TABLE(kEventTypeNames), name);
}

std::optional<unsigned> EventCodeNamed(unsigned type, std::string_view name)
{
    return ValueOf(CodeTable(type), name);
}

std::optional<unsigned> PropertyNamed(std::string_view name)
{
    return ValueOf(SPINDREL_NAME_TABLE(kPropertyNames), name);
}

unsigned EvdevDriverVersion()
{
    return kEvdevDriverVersion;
}
