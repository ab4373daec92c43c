/*
 * Loads a settings file, keeps its raw bytes beside the tree and turns offsets into lines and
 * columns. The constructor loads first and reads the bytes again only for outcomes that can have a
 * place to show. OffsetOf measures a word from the start of the loaded text, while the other
 * lookups apply that offset to the raw bytes.
 */
#include "SettingsSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// Read again without blocking and only from a regular file: the path may
// have changed into a FIFO since the load looked at it.
static std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return bytes;
    struct stat status;
    // The size is checked again before the buffer is made, in case the file has grown since the
    // load.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= SETTINGS_MAX_FILE_SIZE) {
        bytes.resize(static_cast<size_t>(status.st_size));
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    close(fd);
    return bytes;
}

SettingsSource::SettingsSource(std::string path) : fPath(std::move(path))
{
    fHandle.reset(load_settings_reporting(fPath.c_str(), &fReport));
    if (fReport.outcome == SETTINGS_LOADED || fReport.outcome == SETTINGS_BAD_TEXT)
        fBytes = ReadBytes(fPath);
}

// Needs a loaded tree and a pointer into its text.
size_t SettingsSource::OffsetOf(const char* word) const
{
    return static_cast<size_t>(word - fHandle->text);
}

size_t SettingsSource::LineStart(size_t offset) const
{
    // Searching from offset - 1 keeps a line feed on the line it ends; offset 0 is set apart
    // because the subtraction would wrap.
    const size_t newline = offset == 0 ? std::string::npos : fBytes.rfind('\n', offset - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

Location SettingsSource::LocationOf(size_t offset) const
{
    const size_t at = std::min(offset, fBytes.size());
    const auto lineEnds = std::count(fBytes.begin(), fBytes.begin() + static_cast<long>(at), '\n');
    return {1 + static_cast<size_t>(lineEnds), at - LineStart(at) + 1};
}

std::string SettingsSource::LineAt(size_t offset) const
{
    const size_t at = std::min(offset, fBytes.size());
    const size_t from = LineStart(at);
    // A last line without a line feed makes find return npos, which min turns into the end of the
    // file.
    size_t to = std::min(fBytes.find('\n', at), fBytes.size());
    if (to > from && fBytes[to - 1] == '\r')
        to--;
    return fBytes.substr(from, to - from);
}

size_t SettingsSource::FirstNul() const
{
    return fBytes.find('\0');
}
