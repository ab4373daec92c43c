/*
 * Picks a service folder out of the environment, and replaces a file by filling path.new beside
 * it, then renaming.
 */
#include "daemon/ServiceFiles.h"

#include "evdev/System.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string ServiceFolder(const char* variable, const char* fallback)
{
    const char* given = std::getenv(variable);
    if (given == nullptr || *given == '\0')
        return fallback;
    const std::string folders = given;
    // With no colon, find gives npos and substr keeps the whole string; "/run/a:/run/b" gives
    // "/run/a".
    return folders.substr(0, folders.find(':'));
}

int WriteFileWhole(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes.data(), bytes.size());
    // An earlier write error is kept over close's, and either one stops the rename.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}
