/* Reading a settings file into memory and handing its text to the parser. */
#include "settings/settings_internal.h"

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
    }
}

static void begin_report(settings_report* report)
{
    if (report != NULL) {
        const settings_report cleared = {SETTINGS_LOADED, 0, SETTINGS_NO_CAUSE, B_OK, 0, NULL, 0};
        *report = cleared;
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

/* The parser leaves its cursor on the cause of a failure; the character
 * there tells the two failures that share a status apart. */
static settings_cause cause_of(status_t status, const char* cursor)
{
    switch (status) {
    case B_BAD_VALUE:
        return *cursor == '\\' ? SETTINGS_TRAILING_BACKSLASH : SETTINGS_UNCLOSED_QUOTE;
    case B_ERROR:
        return *cursor == '{' ? SETTINGS_UNCLOSED_BLOCK : SETTINGS_UNMATCHED_CLOSE;
    case B_LINK_LIMIT:
        return SETTINGS_TOO_DEEP;
    default:
        return SETTINGS_NO_CAUSE;
    }
}

/* Keeps the bytes as they are before parsing cuts them up. */
static bool keep_bytes(const char* text, size_t size, settings_report* report)
{
    if (report == NULL)
        return true;
    report->bytes = malloc(size + 1);
    if (report->bytes == NULL) {
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
        return false;
    }
    memcpy(report->bytes, text, size + 1);
    report->byte_count = size;
    return true;
}

static void report_failed_parse(settings_report* report, status_t status, const char* text,
                                const char* cursor)
{
    if (report == NULL)
        return;
    if (status == B_NO_MEMORY) {
        release_settings_report(report);
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
        return;
    }
    report_outcome(report, SETTINGS_BAD_TEXT, 0);
    report->cause = cause_of(status, cursor);
    report->status = status;
    report->offset = (size_t)(cursor - text);
}

/* Takes ownership of text, which holds size bytes and room for a NUL after
 * them. On failure everything, the text included, is freed again. */
static loaded_settings* parse_owned_text(char* text, size_t size, settings_report* report)
{
    text[size] = '\0';
    loaded_settings* handle = malloc(sizeof *handle);
    if (handle == NULL || !keep_bytes(text, size, report)) {
        free(handle);
        free(text);
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
        return NULL;
    }
    handle->magic = SETTINGS_MAGIC;
    handle->text = text;
    handle->parameter_count = 0;
    handle->parameters = NULL;

    char* cursor = text;
    const status_t status =
        read_parameter_list(&handle->parameters, &handle->parameter_count, &cursor, 0);
    if (status == B_OK)
        return handle;
    report_failed_parse(report, status, text, cursor);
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
    begin_report(report);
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

loaded_settings* load_settings_stream_reporting(int fd, settings_report* report)
{
    begin_report(report);
    /* One byte more than a file may hold, to tell a text at the limit from a
     * larger one, and one for the NUL. */
    char* text = malloc(SETTINGS_MAX_FILE_SIZE + 2);
    if (text == NULL) {
        report_outcome(report, SETTINGS_NO_MEMORY, ENOMEM);
        return NULL;
    }
    size_t size = 0;
    while (size <= SETTINGS_MAX_FILE_SIZE) {
        const ssize_t got = read(fd, text + size, SETTINGS_MAX_FILE_SIZE + 1 - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            report_outcome(report, SETTINGS_SHORT_READ, errno);
            free(text);
            return NULL;
        }
        if (got == 0)
            break;
        size += (size_t)got;
    }
    if (size == 0 || size > SETTINGS_MAX_FILE_SIZE) {
        report_outcome(report, size == 0 ? SETTINGS_EMPTY : SETTINGS_TOO_LARGE, 0);
        free(text);
        return NULL;
    }
    return parse_owned_text(text, size, report);
}

loaded_settings* parse_settings_text(const char* bytes, size_t size, settings_report* report)
{
    begin_report(report);
    char* text = allocate_text(size, report);
    if (text == NULL)
        return NULL;
    memcpy(text, bytes, size);
    return parse_owned_text(text, size, report);
}

void release_settings_report(settings_report* report)
{
    free(report->bytes);
    report->bytes = NULL;
    report->byte_count = 0;
}
