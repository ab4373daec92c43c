/*
 * Why a settings load failed, for tools that explain it to a user (the
 * spindrel command, the fuzzer). Not exported by the add-on: the add-on only
 * needs a handle or null.
 */
#ifndef SPINDREL_SETTINGS_REPORT_H
#define SPINDREL_SETTINGS_REPORT_H

#include "settings_file.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SETTINGS_INTERNAL __attribute__((visibility("hidden")))

typedef enum settings_outcome
{
    SETTINGS_LOADED,
    SETTINGS_NO_PATH,     /* the path was null */
    SETTINGS_CANNOT_OPEN, /* open failed: error_number */
    SETTINGS_NO_STATUS,   /* fstat failed: error_number */
    SETTINGS_NOT_REGULAR, /* a directory, FIFO, device or socket */
    SETTINGS_EMPTY,       /* 0 bytes */
    SETTINGS_TOO_LARGE,   /* over SETTINGS_MAX_FILE_SIZE bytes */
    SETTINGS_SHORT_READ,  /* read gave fewer bytes than the size: error_number, or 0 */
    SETTINGS_NO_MEMORY,   /* the text or the handle could not be allocated */
    SETTINGS_BAD_TEXT     /* the text did not parse: status and offset */
} settings_outcome;

typedef struct settings_report
{
    settings_outcome outcome;
    int error_number;
    /* For SETTINGS_BAD_TEXT, the parser's status and the byte offset into the
     * text of the cause:
     *   B_BAD_VALUE   the opening quote of a quote never closed, or the
     *                 backslash that ends the text;
     *   B_ERROR       a "}" with no block open, or the "{" of the innermost
     *                 block the text ends in;
     *   B_LINK_LIMIT  the "{" that opens a level deeper than SETTINGS_MAX_DEPTH;
     *   B_NO_MEMORY   where parsing stood when an array could not grow. */
    status_t status;
    size_t offset;
} settings_report;

/* load_driver_settings_from_path, telling why it failed in *report (which may
 * be null). The result and its ownership are the same. */
SETTINGS_INTERNAL loaded_settings* load_settings_reporting(const char* path,
                                                           settings_report* report);

/* Parses size bytes already in memory exactly as a file of that content is
 * parsed (size limits included), working on a copy the handle owns. bytes are
 * not changed. Returns a handle or null, telling why in *report (may be null). */
SETTINGS_INTERNAL loaded_settings* parse_settings_text(const char* bytes, size_t size,
                                                       settings_report* report);

#ifdef __cplusplus
}
#endif

#endif /* SPINDREL_SETTINGS_REPORT_H */
