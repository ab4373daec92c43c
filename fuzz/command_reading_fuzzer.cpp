// libFuzzer target: arbitrary bytes as a settings file, read as `spindrel
// check` and `spindrel explain` read it, as the add-on and as the Linux host. The verdict must be
// the library's, the values explained those of a filter built from the same file, and everything
// shown must be safe on a terminal. Any crash, leak, sanitizer report or broken invariant is a
// finding.
#include "diagnostics/Explanation.h"
#include "diagnostics/RecordText.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "fuzz/MemoryFile.h"
#include "linuxsettings/LinuxSettings.h"

#include <cctype>
#include <cstring>

namespace {

// True when text holds no byte a terminal would act on: besides line feeds
// and tabs, no control byte but the escape that starts a colour ("ESC [
// digits ; m"), and only whole UTF-8 sequences above 0x7F.
bool SafeOnATerminal(const std::string& text)
{
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            if (text.compare(i, 2, "\033[") != 0)
                return false;
            i += 2;
            while (i < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ';'))
                i++;
            if (i == text.size() || text[i] != 'm')
                return false;
        } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            return false;
        } else if (c >= 0x80) {
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (length == 0 || i + length > text.size())
                return false;
            for (size_t k = 1; k < length; k++) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return false;
            }
            i += length - 1;
        }
    }
    return true;
}

bool SameField(const Spindrel& a, const Spindrel& b, const SettingKey& key)
{
    switch (key.kind) {
    case SettingKind::Boolean:
        return a.*key.flag == b.*key.flag;
    case SettingKind::UnsignedNumber:
    case SettingKind::ModifierName:
        return a.*key.word == b.*key.word;
    case SettingKind::SignedNumber:
        return std::memcmp(&(a.*key.delta), &(b.*key.delta), sizeof(float)) == 0;
    case SettingKind::Unused:
        break;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteMemoryFile(data, size);

    // What check does, as the add-on reads the file and as the Linux host
    // does.
    LoadedFilter file(path);
    const LinuxSettings host(file.Source().Handle());
    std::string shown;
    for (const LinuxSettings* reader : {static_cast<const LinuxSettings*>(nullptr), &host}) {
        size_t errors = 0;
        for (const Diagnostic& diagnostic : DiagnoseSettings(file, reader)) {
            Check(!diagnostic.hasPlace || diagnostic.offset <= size, "a place lies in the file");
            errors += diagnostic.severity == Severity::Error;
            shown += FormatDiagnostic(file.Source(), diagnostic, GccColours());
        }
        Check(errors == (file.Taken() ? 0u : 1u), "one error exactly when the file is refused");
    }
    loaded_settings* reference = load_driver_settings_from_path(path.c_str());
    Check(file.Taken() == (reference != nullptr), "check's verdict is the library's load");
    unload_driver_settings(reference);

    // What explain does: the values are those of the add-on's own load.
    const std::unique_ptr<Spindrel> built = FilterFromFile(path.c_str());
    std::string json = "{";
    for (const SettingKey& key : kSettingKeys) {
        if (!HasField(key))
            continue;
        Check(SameField(file.Filter(), *built, key), "explain's record is the filter's");
        json += std::string(json.size() > 1 ? ", " : "") + '"' + key.name +
                "\": " + FieldJson(*built, key);
    }
    const Explained addOn = AddOnExplained(file.Source(), file.Filter(), file.Readings());
    Check(ExplainJson(addOn) == json + "}\n", "explain --json prints the filter's record");
    shown += ExplainTable(addOn);
    shown += ExplainTable(RecordExplained(file.Source(), host.TopLevel()));
    for (const std::unique_ptr<DeviceBlock>& block : host.Blocks()) {
        shown += ExplainTable(RecordExplained(file.Source(), block->Record()));
        shown += ExplainJson(RecordExplained(file.Source(), block->Record()));
    }

    Check(SafeOnATerminal(shown), "nothing shown acts on a terminal");
    return 0;
}
