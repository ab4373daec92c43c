/*
 * Settings files: a small text format of nested parameters,
 *
 *     name value value ... { child ... }
 *
 * loaded whole into a tree, queried with caller-supplied defaults, and
 * released in one call. No global state: each handle is independent, any
 * number of threads may query one handle at once, and only unloading must not
 * overlap another use of the same handle.
 */
#ifndef SPINDREL_SETTINGS_FILE_H
#define SPINDREL_SETTINGS_FILE_H

#include <SupportDefs.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* One parameter. Its strings point into the handle's text; the arrays are its
 * own. Arrays are null while empty. */
typedef struct settings_parameter
{
    char* name;
    int32 value_count;
    char** values;
    int32 parameter_count;
    struct settings_parameter* parameters; /* the block's children, in file order */
} settings_parameter;

/* A loaded file. Owns text (the file's bytes plus a NUL, cut up in place) and
 * every array of the tree. */
typedef struct loaded_settings
{
    uint32 magic; /* SETTINGS_MAGIC while valid */
    int32 parameter_count;
    settings_parameter* parameters; /* top level, in file order */
    char* text;
} loaded_settings;

#define SETTINGS_MAGIC 0x44727653u /* 'DrvS' */

/* Largest file loaded, in bytes: the text is read in one piece while the
 * Input Server starts, and a settings file has no business being larger. */
#define SETTINGS_MAX_FILE_SIZE 32767

/* Deepest nesting of blocks; a ninth level fails the load. */
#define SETTINGS_MAX_DEPTH 8

/*
 * Loads the file at path. Returns a handle, owned by the caller and released
 * with unload_driver_settings, or null: for a null path, a file that cannot be
 * opened or is not a regular file, an empty file or one larger than
 * SETTINGS_MAX_FILE_SIZE, a short read, a failed allocation, or a text that
 * does not parse. A failed load leaves nothing allocated. The file is opened
 * without blocking, so a FIFO or a device at path cannot stall the caller.
 */
loaded_settings* load_driver_settings_from_path(const char* path);

/*
 * The first value of the last top-level parameter named key (exact, case-
 * sensitive); if_no_value when that parameter has no values; if_absent when
 * there is none, or when handle is null or not a valid handle. A value
 * returned lives in the handle and stays valid until unload_driver_settings.
 */
const char* get_driver_parameter(loaded_settings* handle, const char* key, const char* if_absent,
                                 const char* if_no_value);

/*
 * The same lookup, as a boolean: if_absent or if_no_value as above; true for
 * a first value of "1" or, in any ASCII case, "true", "yes", "on", "enable",
 * "enabled"; false for "0", "false", "no", "off", "disable", "disabled";
 * if_absent for any other value.
 */
bool get_driver_boolean_parameter(loaded_settings* handle, const char* key, bool if_absent,
                                  bool if_no_value);

/*
 * Releases a handle and everything it owns: B_OK. B_BAD_VALUE for null or a
 * pointer that is not a valid handle, which is left untouched.
 */
status_t unload_driver_settings(loaded_settings* handle);

#ifdef __cplusplus
}
#endif

#endif /* SPINDREL_SETTINGS_FILE_H */
