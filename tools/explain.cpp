// spindrel explain: the settings record the filter would run with, field by
// field, and where each value comes from.
#include "Cli.h"
#include "FloatText.h"
#include "KeyOrigins.h"
#include "SettingsDiagnostics.h"

#include <ModifierNames.h>
#include <Spindrel.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// The record's fields in the record's order, which differs from the order the
// keys are read in.
const char* const kRecordOrder[] = {
    "x2_up",           "y2_up",
    "x2_down",         "y2_down",
    "toggle_wheels",   "invert_horizontal",
    "invert_vertical", "speedup_factor",
    "accel_key",       "wheel_toggle_key",
    "bypass_key",
};

// The result refers into the vector, so the vector must outlive it. A name in kRecordOrder without
// a matching key ends in the exception, which exposes a mismatch between the two lists.
const KeyOrigin& OriginOf(const std::vector<KeyOrigin>& origins, const std::string& name)
{
    for (const KeyOrigin& origin : origins) {
        if (name == origin.key->name)
            return origin;
    }
    throw std::logic_error("no settings key " + name);
}

// The hex form has at least four digits, so 0x2 prints as 0x0002; eight digits still fit the
// buffer. A name follows only when the mask equals one modifier's bit exactly, so a combination of
// bits shows as the number alone.
std::string MaskText(uint32 mask)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04x", mask);
    std::string text = hex;
    for (const ModifierName& modifier : kModifierNames) {
        if (mask == modifier.bit)
            text += std::string(" (") + modifier.name + ")";
    }
    return text;
}

// The field's value as JSON writes it: true/false, or a number.
std::string JsonValue(const Spindrel& filter, const SettingKey& key)
{
    // The kind decides which pointer to member is read: flag, word or delta. A new kind needs a
    // case here, or it prints as null.
    switch (key.kind) {
    case SettingKind::Boolean:
        return filter.*key.flag ? "true" : "false";
    case SettingKind::UnsignedNumber:
    case SettingKind::ModifierName:
        return std::to_string(filter.*key.word);
    case SettingKind::SignedNumber:
        return FormatFloat(filter.*key.delta);
    }
    return "null";
}

// Only the readable listing shows modifier masks in hex with a name; JSON gets the same field as a
// plain decimal number.
std::string DisplayValue(const Spindrel& filter, const SettingKey& key)
{
    return key.kind == SettingKind::ModifierName ? MaskText(filter.*key.word)
                                                 : JsonValue(filter, key);
}

std::string NoValueMeaning(const SettingKey& key)
{
    switch (key.kind) {
    case SettingKind::Boolean:
        return "the key alone means true";
    case SettingKind::ModifierName:
        return "the key alone switches it off";
    default:
        return std::string("the key alone reads as ") + key.ifNoValue;
    }
}

std::string Provenance(const SettingsSource& source, const KeyOrigin& origin)
{
    // Turns a word of the settings text into its line by way of its offset, so the word has to
    // come from this same source.
    auto line = [&](const char* word) {
        return "line " + std::to_string(source.LocationOf(source.OffsetOf(word)).line);
    };
    // The first two cases return without touching origin.parameter, since there is no entry in the
    // file to point to. The later ones read its name for the line, and those that quote a value
    // also read values[0].
    switch (origin.origin) {
    case Origin::FileNotUsed:
        return "built-in default: the add-on does not use the file";
    case Origin::KeyAbsent:
        return "built-in default: key absent";
    case Origin::NoValue:
        return line(origin.parameter->name) + ": no value; " + NoValueMeaning(*origin.key);
    case Origin::NotConverted:
        return "built-in default: \"" + std::string(origin.parameter->values[0]) + "\" on " +
               line(origin.parameter->name) + " does not convert";
    case Origin::Value:
        break;
    }
    std::string text = line(origin.parameter->name) + ": \"" + origin.parameter->values[0] + "\"";
    if (origin.outOfRange)
        text += ", beyond 32 bits: the nearest bound";
    if (origin.unknownModifier)
        text += ", not a modifier name: off";
    return text;
}

} // namespace

int RunExplain(const Arguments& arguments)
{
    VerbOptions options;
    if (!ParseVerb({"explain", "--json", false, "settings file", kSpindrelSettingsPath}, arguments,
                   &options)) {
        return kExitUsage;
    }
    const bool json = options.flag;
    const std::string& path = options.file;

    // The values come from the filter itself, built from the file; the
    // origins from reading the same file again.
    const Spindrel filter(path.c_str());
    const SettingsSource source(path);
    // The origins are looked up again in this source when Provenance works out line numbers, so
    // the source has to stay alive as long as they are used.
    const std::vector<KeyOrigin> origins = FindKeyOrigins(source.MutableHandle());

    // Everything is collected first and written in one go at the end, so an exception from
    // OriginOf leaves no half-finished JSON object on standard output.
    std::ostringstream out;
    if (json) {
        out << '{';
        const char* separator = "";
        for (const char* name : kRecordOrder) {
            out << separator << '"' << name
                << "\": " << JsonValue(filter, *OriginOf(origins, name).key);
            separator = ", ";
        }
        out << "}\n";
    } else {
        // Without a handle the first diagnostic goes above the listing, which then shows built-in
        // defaults. front() relies on the list having an entry in that case. JSON output leaves
        // the message out, so that it stays a single object.
        if (source.Handle() == nullptr)
            PrintDiagnostic(source, DiagnoseSettings(source).front(), out);
        for (const char* name : kRecordOrder) {
            const KeyOrigin& origin = OriginOf(origins, name);
            std::string field = name;
            // The longest name, invert_horizontal, has 17 letters, which leaves one blank before
            // the value. A name longer than 18 would be cut, so widen this when adding one.
            field.resize(18, ' ');
            std::string value = DisplayValue(filter, *origin.key);
            // Padded only when shorter, because resize would cut a longer value.
            if (value.size() < 28)
                value.resize(28, ' ');
            out << field << value << ' ' << Provenance(source, origin) << '\n';
        }
    }
    std::cout << out.str();
    // An unusable file still counts as success here, since the defaults are a valid answer; check
    // is the verb that reports it by status.
    return kExitOk;
}
