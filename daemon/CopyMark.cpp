#include "daemon/CopyMark.h"

#include "daemon/DeviceError.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

const char* const kCopyMarks = "/run/spindrel/copies";

namespace {

// Each copy of this process gets a file of its own.
std::atomic<unsigned long> gMarks{0};

// Makes the folder and those above it that are missing.
void MakeFolders(const std::string& folder)
{
    for (size_t at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            FailStep(errno, "cannot make " + Printable(part));
    }
}

} // namespace

CopyMark::CopyMark(const std::string& marks, const std::string& phys)
    : fMarks(marks), fFolder(marks + "/" + phys),
      fFile(fFolder + "/" + std::to_string(getpid()) + "-" + std::to_string(++gMarks))
{
    MakeFolders(fFolder);
    const int fd = open(fFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        FailStep(errno, "cannot mark the copy in " + Printable(fFile));
    close(fd);
}

CopyMark::~CopyMark()
{
    unlink(fFile.c_str());
    // The folders this phys made, from the deepest up, while they are empty:
    // another copy's file keeps them. Cut in place: a destructor allocates
    // nothing.
    while (fFolder.size() > fMarks.size() && rmdir(fFolder.c_str()) == 0)
        fFolder.resize(fFolder.rfind('/'));
}
