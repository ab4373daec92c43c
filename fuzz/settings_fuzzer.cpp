// libFuzzer target: arbitrary bytes loaded as a settings file, queried with
// the names the tree holds, and released. Any crash, leak, sanitizer report
// or broken invariant is a finding.
#include "fuzz/MemoryFile.h"
#include "settings/settings_report.h"

#include <cstring>

namespace {

// Both ends count: with size 5, offsets 0 to 5 pass and 6 fails. Only the word's start is tested,
// not where it ends.
bool InText(const loaded_settings* handle, size_t size, const char* word)
{
    return word >= handle->text && word <= handle->text + size;
}

// Walks a block, checking the tree's invariants and querying the top level
// by each name met anywhere.
void Visit(loaded_settings* handle, size_t size, const settings_parameter* parameters, int32 count,
           int depth)
{
    // Visit also runs on the empty block beneath a leaf, so a parameter at depth
    // SETTINGS_MAX_DEPTH leads to one call deeper; the + 1 admits it.
    Check(depth <= SETTINGS_MAX_DEPTH + 1, "nesting within the limit");
    Check(count >= 0 && (count == 0) == (parameters == nullptr), "array null exactly when empty");
    for (int32 i = 0; i < count; i++) {
        const settings_parameter& parameter = parameters[i];
        Check(InText(handle, size, parameter.name), "name inside the text");
        Check(parameter.value_count >= 0 &&
                  (parameter.value_count == 0) == (parameter.values == nullptr),
              "values null exactly when empty");
        for (int32 v = 0; v < parameter.value_count; v++)
            Check(InText(handle, size, parameter.values[v]), "value inside the text");

        // The lookup starts from the handle, not from this block, so a nested name may be missing
        // there and null is accepted.
        const char* value = get_driver_parameter(handle, parameter.name, nullptr, nullptr);
        Check(value == nullptr || InText(handle, size, value), "query answers from the text");
        // Either answer is acceptable; the call is made only to run the lookup and conversion on
        // this name.
        get_driver_boolean_parameter(handle, parameter.name, false, true);
        Visit(handle, size, parameter.parameters, parameter.parameter_count, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteMemoryFile(data, size);

    settings_report report{};
    loaded_settings* handle = load_settings_reporting(path.c_str(), &report);
    loaded_settings* fromMemory =
        parse_settings_text(reinterpret_cast<const char*>(data), size, nullptr);
    Check((handle == nullptr) == (fromMemory == nullptr), "file and memory loads agree");
    // When both loads failed this passes null, so unloading must accept it.
    unload_driver_settings(fromMemory);

    const bool read = report.outcome == SETTINGS_LOADED || report.outcome == SETTINGS_BAD_TEXT;
    Check((report.bytes != nullptr) == read, "the bytes are kept exactly when they were read");
    // !read is tested first, which keeps memcmp away from null bytes.
    Check(!read || (report.byte_count == size && std::memcmp(report.bytes, data, size) == 0),
          "the bytes kept are the file's");
    // Released before the tree is walked, so a tree pointing into the report's bytes would be
    // caught by a sanitizer. The outcome, cause and offset are still read below, so the release
    // must leave them intact.
    release_settings_report(&report);
    if (handle == nullptr) {
        Check(report.outcome != SETTINGS_LOADED, "a failure reports why");
        if (report.outcome == SETTINGS_BAD_TEXT) {
            // An offset equal to size is allowed: the text may turn out bad only at its end.
            Check(report.offset <= size, "the offset lies in the text");
            Check(report.cause != SETTINGS_NO_CAUSE, "a parse failure has a cause");
        }
        return 0;
    }
    Check(handle->magic == SETTINGS_MAGIC, "magic");
    Visit(handle, size, handle->parameters, handle->parameter_count, 0);
    get_driver_parameter(handle, "speedup_factor", nullptr, nullptr);
    Check(unload_driver_settings(handle) == B_OK, "unload");
    return 0;
}
