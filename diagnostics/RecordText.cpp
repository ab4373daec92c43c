/*
 * Turns one field of a settings record into text, for people or as JSON. The key's kind picks
 * which member pointer of the key is followed into the record, so kind and pointer must agree. The
 * readable form words only masks and NaN itself and leaves the rest to the JSON form.
 */
#include "diagnostics/RecordText.h"

#include "text/FloatText.h"
#include "text/WheelText.h"

#include <cmath>
#include <cstdio>

namespace {

std::string MaskText(uint32 mask)
{
    char hex[16];
    // The width is a minimum: 16 gives "0x0010", and a full 32-bit mask needs 11 bytes with its
    // NUL, which the buffer holds.
    std::snprintf(hex, sizeof hex, "0x%04x", mask);
    const std::string names = ModifierNamesText(mask);
    return names.empty() ? std::string(hex) : hex + (" (" + names + ")");
}

} // namespace

std::string FieldText(const Spindrel& record, const SettingKey& key)
{
    switch (key.kind) {
    case SettingKind::ModifierName:
        return MaskText(record.*key.word);
    case SettingKind::SignedNumber:
        if (std::isnan(record.*key.delta))
            return "none";
        break;
    default:
        break;
    }
    return FieldJson(record, key);
}

std::string FieldJson(const Spindrel& record, const SettingKey& key)
{
    switch (key.kind) {
    case SettingKind::Boolean:
        return record.*key.flag ? "true" : "false";
    case SettingKind::UnsignedNumber:
    case SettingKind::ModifierName:
        return std::to_string(record.*key.word);
    case SettingKind::SignedNumber:
        // JSON has no NaN, so it becomes null.
        return std::isnan(record.*key.delta) ? "null" : FormatFloat(record.*key.delta);
    case SettingKind::Unused:
        break;
    }
    return "null";
}
