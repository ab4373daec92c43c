// The floor of the Linux host's latency, one process doing the least a copy
// needs: grab the mouse, make its copy, and for each read write its events
// to the copy as they came, one write a read. bench/kernel times the daemon
// against it.
//
//   spindrel_latency_floor NODE
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: spindrel_latency_floor NODE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    libevdev* device = nullptr;
    libevdev_uinput* copy = nullptr;
    if (fd < 0 || libevdev_new_from_fd(fd, &device) != 0 ||
        libevdev_grab(device, LIBEVDEV_GRAB) != 0 ||
        libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &copy) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const int out = libevdev_uinput_get_fd(copy);
    input_event events[64];
    for (;;) {
        const ssize_t got = read(fd, events, sizeof events);
        if (got <= 0)
            return got == 0 ? 0 : 1;
        if (write(out, events, static_cast<size_t>(got)) != got)
            return 1;
    }
}
