/* Preloaded into the real uinput of interception-tools, in place of the
 * kernel's side that these machines lack (/dev/uinput): when uinput asks
 * libevdev to make the virtual device it has read, this prints the device,
 * in libevdev's names, and ends the process with status 0.
 *
 *     name NAME uniq UNIQ bus N vendor N product N version N
 *     EV_KEY BTN_LEFT BTN_RIGHT
 *     ...
 */
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <stdio.h>
#include <unistd.h>

static const char* OrEmpty(const char* text)
{
    return text != NULL ? text : "";
}

int libevdev_uinput_create_from_device(const struct libevdev* device, int fd,
                                       struct libevdev_uinput** made)
{
    (void)fd;
    (void)made;
    printf("name %s uniq %s bus %d vendor %d product %d version %d\n", libevdev_get_name(device),
           OrEmpty(libevdev_get_uniq(device)), libevdev_get_id_bustype(device),
           libevdev_get_id_vendor(device), libevdev_get_id_product(device),
           libevdev_get_id_version(device));
    for (unsigned type = 0; type <= EV_MAX; type++) {
        if (!libevdev_has_event_type(device, type))
            continue;
        printf("%s", libevdev_event_type_get_name(type));
        const int max = libevdev_event_type_get_max(type);
        for (int code = 0; code <= max; code++) {
            if (libevdev_has_event_code(device, type, (unsigned)code))
                printf(" %s", OrEmpty(libevdev_event_code_get_name(type, (unsigned)code)));
        }
        printf("\n");
    }
    fflush(stdout);
    _exit(0);
}
