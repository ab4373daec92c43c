// The files of spindrel.service's folders: where systemd says a folder is,
// and a file written whole.
#ifndef SPINDREL_SERVICE_FILES_H
#define SPINDREL_SERVICE_FILES_H

#include <string>
#include <string_view>

// The first folder of systemd's $variable (RUNTIME_DIRECTORY,
// STATE_DIRECTORY: folders apart by colons), or fallback where it is unset
// or empty.
std::string ServiceFolder(const char* variable, const char* fallback);

// Writes bytes to path as a new file (mode 0644) renamed over the old one,
// so that a reader sees the old file or the new, never a part; never
// through a link. Returns 0, or the errno of the step that failed, having
// removed what it wrote.
int WriteFileWhole(const std::string& path, std::string_view bytes);

#endif // SPINDREL_SERVICE_FILES_H
