/*
 * Loads a settings file or standard input, keeps the bytes read beside the tree, and turns offsets
 * into lines and columns. The constructor records where each line starts, and PlaceAt searches
 * that sorted list.
 */
#include "hosting/SettingsSource.h"

#include <unistd.h>

#include <algorithm>
#include <new>

SettingsSource::SettingsSource(std::string path)
{
    if (path == "-") {
        fName = "<stdin>";
        fHandle = load_settings_stream_reporting(STDIN_FILENO, &fReport);
    } else {
        fName = std::move(path);
        fHandle = load_settings_reporting(fName.c_str(), &fReport);
    }
    try {
        // Memory that ran out says nothing of the file.
        if (fReport.outcome == SETTINGS_NO_MEMORY)
            throw std::bad_alloc();
        const std::string_view bytes = Bytes();
        fLineStarts.push_back(0);
        for (size_t i = 0; i < bytes.size(); i++) {
            if (bytes[i] == '\n')
                fLineStarts.push_back(i + 1);
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so both are released here.
        unload_driver_settings(fHandle);
        release_settings_report(&fReport);
        throw;
    }
}

SettingsSource::~SettingsSource()
{
    unload_driver_settings(fHandle);
    release_settings_report(&fReport);
}

std::string_view SettingsSource::Bytes() const
{
    return fReport.bytes != nullptr ? std::string_view(fReport.bytes, fReport.byte_count)
                                    : std::string_view();
}

size_t SettingsSource::OffsetOf(const char* word) const
{
    return static_cast<size_t>(word - fHandle->text);
}

Place SettingsSource::PlaceAt(size_t offset) const
{
    const std::string_view bytes = Bytes();
    const size_t at = std::min(offset, bytes.size());
    const size_t line = static_cast<size_t>(
        std::upper_bound(fLineStarts.begin(), fLineStarts.end(), at) - fLineStarts.begin() - 1);
    const size_t from = fLineStarts[line];
    size_t to = line + 1 < fLineStarts.size() ? fLineStarts[line + 1] - 1 : bytes.size();
    // A line ended by CR LF is shown without its CR.
    if (to > from && bytes[to - 1] == '\r')
        to--;
    return {line + 1, at - from + 1, bytes.substr(from, to - from)};
}
