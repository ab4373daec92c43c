// A file descriptor owned: closed when its owner goes. The daemon's one
// helper for descriptors.
#ifndef SPINDREL_DAEMON_DESCRIPTOR_H
#define SPINDREL_DAEMON_DESCRIPTOR_H

#include <unistd.h>

#include <utility>

class Descriptor
{
  public:
    explicit Descriptor(int fd = -1) : fFd(fd) {}
    ~Descriptor() { Close(); }
    // The source is left at -1, so its destructor closes nothing and the descriptor has a single
    // owner.
    Descriptor(Descriptor&& other) noexcept : fFd(std::exchange(other.fFd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // Without this test, moving an object onto itself would close its descriptor and leave it
        // holding -1.
        if (this != &other) {
            Close();
            fFd = std::exchange(other.fFd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }

  private:
    void Close()
    {
        // Zero is a real descriptor, so only negative values count as empty.
        if (fFd >= 0)
            close(fFd);
        fFd = -1;
    }

    int fFd;
};

#endif // SPINDREL_DAEMON_DESCRIPTOR_H
