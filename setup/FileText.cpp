/*
 * Reads into a buffer one byte longer than the limit until end of file, a full buffer or an error,
 * then cuts the text to what arrived.
 */
#include "setup/FileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int ReadFileText(const std::string& path, size_t maxBytes, std::string* text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    text->assign(maxBytes + 1, '\0');
    size_t length = 0;
    int failure = 0;
    while (length < text->size()) {
        const ssize_t n = read(fd, text->data() + length, text->size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = errno;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    close(fd);
    // After a failed read, the bytes that came before it are kept.
    text->resize(length);
    return failure;
}
