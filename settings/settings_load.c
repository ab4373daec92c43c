/* Reading a settings file into memory and handing its text to the parser. */
#include "settings_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void report_outcome(settings_report* report, settings_outcome outcome, int error_number)
{
    if (report != NULL) {
        report->outcome = outcome;
        report->error_number = error_number;
        report->status = outcome == SETTINGS_LOADED ? B_OK : B_ERROR;
        report->offset = 0;
    }
}

/* A buffer for a text of size bytes plus its NUL, or null when the size is
 * out of bounds or memory is short. */
static char* allocate_text(size_t size, settings_report* report)
{
    if (size == 0) {
        report_outcome(report, SETTINGS_EMPTY, 0);
        return NULL;
    }
    if (size > SETTINGS_MAX_FILE_SIZE) {
        report_outcome(report, SETTINGS_TOO_LARGE, 0);
        return NULL;
    }
    char* text = malloc(size + 1);
    if (text == NULL)
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
    return text;
}

/* Takes ownership of text, which holds size bytes and a NUL after them. On
 * failure everything, the text included, is freed again. */
static loaded_settings* parse_owned_text(char* text, size_t size, settings_report* report)
{
    loaded_settings* handle = malloc(sizeof *handle);
    if (handle == NULL) {
        free(text);
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
        return NULL;
    }
    text[size] = '\0';
    handle->magic = SETTINGS_MAGIC;
    handle->text = text;
    handle->parameter_count = 0;
    handle->parameters = NULL;

    char* cursor = text;
    const status_t status =
        read_parameter_list(&handle->parameters, &handle->parameter_count, &cursor, 0);
    if (status == B_OK) {
        report_outcome(report, SETTINGS_LOADED, 0);
        return handle;
    }
    if (report != NULL) {
        report_outcome(report, SETTINGS_BAD_TEXT, 0);
        report->status = status;
        report->offset = (size_t)(cursor - text);
    }
    release_settings(handle);
    return NULL;
}

static loaded_settings* read_settings_file(int fd, settings_report* report)
{
    struct stat status;
    if (fstat(fd, &status) != 0) {
        report_outcome(report, SETTINGS_NO_STATUS, errno);
        return NULL;
    }
    /* A FIFO or a device would block or never end; only a file is read. */
    if (!S_ISREG(status.st_mode)) {
        report_outcome(report, SETTINGS_NOT_REGULAR, 0);
        return NULL;
    }
    if (status.st_size > SETTINGS_MAX_FILE_SIZE) {
        report_outcome(report, SETTINGS_TOO_LARGE, 0);
        return NULL;
    }
    const size_t size = (size_t)status.st_size;
    char* text = allocate_text(size, report);
    if (text == NULL)
        return NULL;

    const ssize_t got = read(fd, text, size);
    if (got < 0 || (size_t)got != size) {
        report_outcome(report, SETTINGS_SHORT_READ, got < 0 ? errno : 0);
        free(text);
        return NULL;
    }
    return parse_owned_text(text, size, report);
}

loaded_settings* load_settings_reporting(const char* path, settings_report* report)
{
    if (path == NULL) {
        report_outcome(report, SETTINGS_NO_PATH, 0);
        return NULL;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        report_outcome(report, SETTINGS_CANNOT_OPEN, errno);
        return NULL;
    }
    loaded_settings* handle = read_settings_file(fd, report);
    close(fd);
    return handle;
}

loaded_settings* load_driver_settings_from_path(const char* path)
{
    return load_settings_reporting(path, NULL);
}

loaded_settings* parse_settings_text(const char* bytes, size_t size, settings_report* report)
{
    char* text = allocate_text(size, report);
    if (text == NULL)
        return NULL;
    memcpy(text, bytes, size);
    return parse_owned_text(text, size, report);
}
