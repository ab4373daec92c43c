/*
 * Reads folders and files with errno values as results, so that callers can tell a missing file
 * from an unreadable one.
 */
#include "setup/MachineFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

fs::path UnderRoot(const std::string& root, const std::string& path)
{
    // Joining an absolute path would discard root, so the leading slash goes first: "/tmp/m" and
    // "/etc/x" give "/tmp/m/etc/x".
    return root.empty() ? fs::path(path) : fs::path(root) / fs::path(path).relative_path();
}

int ListFolder(const fs::path& folder, std::vector<std::string>* names)
{
    names->clear();
    std::error_code failed;
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed))
        names->push_back(entry->path().filename().string());
    if (failed) {
        names->clear();
        return failed.value();
    }
    std::sort(names->begin(), names->end());
    return 0;
}

int ReadFileText(const std::string& path, size_t maxBytes, std::string* text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The one byte more is how a caller sees an oversized file: with maxBytes 4, a file of 10
    // bytes gives a text of 5.
    text->assign(maxBytes + 1, '\0');
    size_t length = 0;
    int failure = 0;
    while (length < text->size()) {
        const ssize_t n = read(fd, text->data() + length, text->size() - length);
        // A read interrupted by a signal has failed at nothing and is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = errno;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    close(fd);
    text->resize(length);
    return failure;
}
