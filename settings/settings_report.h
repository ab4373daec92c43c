/*
 * Settings loads that say what happened, for tools that explain a file to a
 * user (the spindrel command, the fuzzers): why a load failed and where, and
 * the bytes that were read, so that a tool never reads the file twice. Not
 * exported by the add-on, which only needs a handle or null.
 */
#ifndef SPINDREL_SETTINGS_REPORT_H
#define SPINDREL_SETTINGS_REPORT_H

#include "settings/settings_visibility.h"

#include <settings_file.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum settings_outcome
{
    SETTINGS_LOADED,
    SETTINGS_NO_PATH,     /* the path was null */
    SETTINGS_CANNOT_OPEN, /* open failed: error_number */
    SETTINGS_NO_STATUS,   /* fstat failed: error_number */
    SETTINGS_NOT_REGULAR, /* a directory, FIFO, device or socket */
    SETTINGS_EMPTY,       /* 0 bytes */
    SETTINGS_TOO_LARGE,   /* over SETTINGS_MAX_FILE_SIZE bytes */
    SETTINGS_SHORT_READ,  /* fewer bytes than the size, or a failed read: error_number, or 0 */
    SETTINGS_NO_MEMORY,   /* an allocation failed: error_number is ENOMEM */
    SETTINGS_BAD_TEXT     /* the text does not parse: cause, status and offset */
} settings_outcome;

/* Why a text does not parse; offset says where the cause stands. */
typedef enum settings_cause
{
    SETTINGS_NO_CAUSE,           /* the text parsed, or was never parsed */
    SETTINGS_UNCLOSED_QUOTE,     /* the opening quote of a word never closed */
    SETTINGS_TRAILING_BACKSLASH, /* the backslash that ends the text */
    SETTINGS_UNMATCHED_CLOSE,    /* a "}" with no block open */
    SETTINGS_UNCLOSED_BLOCK,     /* the "{" of the innermost block the text ends in */
    SETTINGS_TOO_DEEP            /* the "{" that opens a level deeper than SETTINGS_MAX_DEPTH */
} settings_cause;

typedef struct settings_report
{
    settings_outcome outcome;
    int error_number; /* the system's errno for the outcome, or 0 */
    settings_cause cause;
    /* For SETTINGS_BAD_TEXT: the parser's status (B_BAD_VALUE for a quote or
     * a backslash, B_ERROR for a brace, B_LINK_LIMIT for the depth) and the
     * byte offset of the cause into the text. 0 otherwise. */
    status_t status;
    size_t offset;
    /* The bytes read, as they were before parsing cut them up, with a NUL
     * after the last; set exactly when the outcome is SETTINGS_LOADED or
     * SETTINGS_BAD_TEXT, null otherwise. The report owns them: see
     * release_settings_report. A handle's words stand at the same offsets in
     * its text as in these bytes. */
    char* bytes;
    size_t byte_count;
} settings_report;

/* load_driver_settings_from_path, with its outcome in *report (which may be
 * null: the exported load is this call with none). The result and its
 * ownership are the same. With a report, the load also fails, with
 * SETTINGS_NO_MEMORY and nothing left allocated, when the copy of the bytes
 * cannot be made. */
SETTINGS_INTERNAL loaded_settings* load_settings_reporting(const char* path,
                                                           settings_report* report);

/* The same for whatever fd gives until its end (a pipe, a terminal, a file):
 * at most SETTINGS_MAX_FILE_SIZE bytes, read without looking at the file's
 * kind or size first. Blocks as a read on fd blocks; fd stays open. */
SETTINGS_INTERNAL loaded_settings* load_settings_stream_reporting(int fd, settings_report* report);

/* Parses size bytes already in memory exactly as a file of that content is
 * parsed (size limits included), working on a copy the handle owns. bytes are
 * not changed. Returns a handle or null, with the outcome in *report (may be
 * null). */
SETTINGS_INTERNAL loaded_settings* parse_settings_text(const char* bytes, size_t size,
                                                       settings_report* report);

/* Frees the bytes a report holds. Each load overwrites *report without
 * freeing, so a report is released before it is loaded into again; a
 * released report may be released again. */
SETTINGS_INTERNAL void release_settings_report(settings_report* report);

#ifdef __cplusplus
}
#endif

#endif /* SPINDREL_SETTINGS_REPORT_H */
