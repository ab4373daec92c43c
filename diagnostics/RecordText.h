// The fields of a settings record as the command shows them.
#ifndef SPINDREL_RECORD_TEXT_H
#define SPINDREL_RECORD_TEXT_H

#include "addon/SettingKeys.h"

#include <string>

// "true", "16", "-2", "0x0010 (B_SCROLL_LOCK)"; "none" for a delta that is
// NaN, which matches nothing. Only for a key that has a field.
std::string FieldText(const Spindrel& record, const SettingKey& key);

// The same as a JSON value: true or false, a number, or null for NaN.
std::string FieldJson(const Spindrel& record, const SettingKey& key);

#endif // SPINDREL_RECORD_TEXT_H
