// What `spindrel explain` prints: each field of the settings record a file
// gives, its value, and where the value comes from.
#ifndef SPINDREL_EXPLANATION_H
#define SPINDREL_EXPLANATION_H

#include "hosting/LoadedFilter.h"

#include <string>

struct Explained
{
    const LoadedFilter& file;
    bool detectionOff; // the Linux host switched second-wheel detection off
};

// One line a field (unused keys set none), in the order of kSettingKeys:
//     speedup_factor    16                           line 4: "0x10", hexadecimal
std::string ExplainTable(const Explained& explained);

// One JSON object of field names and values, in the same order.
std::string ExplainJson(const LoadedFilter& file);

#endif // SPINDREL_EXPLANATION_H
