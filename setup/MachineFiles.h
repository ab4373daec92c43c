// A machine's files as setup reads them, under a root: "" for this machine,
// else a folder holding the machine's sys/, dev/ and etc/. Nothing here
// throws.
#ifndef SPINDREL_MACHINE_FILES_H
#define SPINDREL_MACHINE_FILES_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Where a path of the machine ("/etc/interception/udevmon.yaml") is under
// root.
std::filesystem::path UnderRoot(const std::string& root, const std::string& path);

// The names in a folder, sorted. Returns 0, or the errno that kept the
// folder from being listed whole (ENOENT when it is not there), with *names
// then empty.
int ListFolder(const std::filesystem::path& folder, std::vector<std::string>* names);

// Reads the file at path into *text, up to maxBytes + 1 bytes, so that a
// longer file shows as longer. Returns 0, or the errno of the open or read
// that failed (ENOENT when the file is not there).
int ReadFileText(const std::string& path, size_t maxBytes, std::string* text);

#endif // SPINDREL_MACHINE_FILES_H
