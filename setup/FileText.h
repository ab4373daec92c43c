// Reading a small file whole, with the system's reason when it cannot be.
#ifndef SPINDREL_FILE_TEXT_H
#define SPINDREL_FILE_TEXT_H

#include <cstddef>
#include <string>

// Reads the file at path into *text, up to maxBytes + 1 bytes, so that a
// longer file shows as longer. Returns 0, or the errno of the open or read
// that failed (ENOENT when the file is not there).
int ReadFileText(const std::string& path, size_t maxBytes, std::string* text);

#endif // SPINDREL_FILE_TEXT_H
