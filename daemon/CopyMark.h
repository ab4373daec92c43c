// The mark by which the copies' udev rule (61-spindrel.rules) knows a copy
// for the daemon's own, and gives it its mouse's bus: a folder named by the
// copy's phys, holding a file for each copy that has that phys while it
// lives (a mouse and its wheel's node share one). Made before the copy, so
// that udev finds it at the copy's first event; taken away after it.
#ifndef SPINDREL_DAEMON_COPY_MARK_H
#define SPINDREL_DAEMON_COPY_MARK_H

#include <string>

// Where the marks are, as the udev rule names it.
extern const char* const kCopyMarks; // "/run/spindrel/copies"

class CopyMark
{
  public:
    // Marks a copy of that phys under marks, the folders made as needed;
    // phys holds no "..". Throws DeviceError when a folder or the file
    // cannot be made, std::bad_alloc when memory runs out.
    CopyMark(const std::string& marks, const std::string& phys);
    // Takes the file away, and the folders that it leaves empty.
    ~CopyMark();
    CopyMark(const CopyMark&) = delete;
    CopyMark& operator=(const CopyMark&) = delete;

  private:
    std::string fMarks, fFolder, fFile;
};

#endif // SPINDREL_DAEMON_COPY_MARK_H
