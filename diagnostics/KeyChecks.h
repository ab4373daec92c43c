// What the diagnostics of the add-on's keys and of the Linux host's share:
// the warnings gathered at their places, and the checks of a reading of the
// add-on's keys, wherever in the file it was read.
#ifndef SPINDREL_KEY_CHECKS_H
#define SPINDREL_KEY_CHECKS_H

#include "addon/SettingsReading.h"
#include "diagnostics/SettingsDiagnostics.h"

#include <string>
#include <vector>

class Collector
{
  public:
    explicit Collector(const SettingsSource& source) : fSource(source) {}

    // A warning at a word of the file (a name or a value of its tree).
    void Warn(const char* word, std::string message)
    {
        Add(Severity::Warning, fSource.OffsetOf(word), std::move(message));
    }
    void Add(Severity severity, size_t offset, std::string message)
    {
        fFound.push_back({severity, true, offset, std::move(message)});
    }
    size_t LineOf(const char* word) const { return fSource.PlaceOf(word).line; }
    const SettingsSource& Source() const { return fSource; }

    // What was found, in file order.
    std::vector<Diagnostic> Sorted();

  private:
    const SettingsSource& fSource;
    std::vector<Diagnostic> fFound;
};

// Where the keys checked are: a value that does not read leaves its key at
// its default at the top level, and to the top level in a device block.
enum class Level
{
    TopLevel,
    Block
};

// How a fault's message ends, value the field's text as it runs: "; NAME
// stays VALUE", or in a block "; the block leaves NAME to the top level:
// VALUE".
std::string StaysText(Level level, const char* name, const std::string& value);

// The values of the keys record runs, each given as readings say: a value
// that does not convert or converts otherwise than written, extra values, a
// key given again, a block under a key, an unused key given.
void CheckReadings(Collector& out, const Spindrel& record, const SettingsReadings& readings,
                   Level level);

// "unknown key "x" is ignored WHERE; did you mean ...?", among known.
// first: the file's first word, where a byte-order mark would be.
std::string UnknownKey(const char* name, bool first, const std::vector<std::string>& known,
                       const char* where = "");

// "true/false, yes/no, ..., 1/0", from the library's own pairs.
std::string BooleanWords();

// "NAME is given again on line N, which counts; this one is ignored", for
// each earlier parameter of a name.
void CheckGivenAgain(Collector& out, const settings_parameter& counted,
                     const std::vector<const settings_parameter*>& earlier);

#endif // SPINDREL_KEY_CHECKS_H
