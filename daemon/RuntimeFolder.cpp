#include "daemon/RuntimeFolder.h"

#include <cstdlib>

std::string RuntimeFolder()
{
    const char* given = std::getenv("RUNTIME_DIRECTORY");
    if (given == nullptr || *given == '\0')
        return "/run/spindrel";
    // Several folders are separated by colons; the unit names one.
    const std::string folders = given;
    return folders.substr(0, folders.find(':'));
}
