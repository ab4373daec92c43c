/*
 * The rules of the lookups, shared with the add-on's reading of its keys and
 * with the tools that explain a file, so that each rule is written once: which
 * parameter a key finds, how a lookup falls back, and the boolean words. Not
 * exported by the add-on.
 */
#ifndef SPINDREL_SETTINGS_QUERY_H
#define SPINDREL_SETTINGS_QUERY_H

#include "settings/settings_visibility.h"

#include <settings_file.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a lookup of a key finds, and so which of its answers it gives. */
typedef enum settings_found
{
    SETTINGS_KEY_ABSENT, /* no top-level parameter of that name: if_absent */
    SETTINGS_NO_VALUE,   /* the parameter has no values: if_no_value */
    SETTINGS_VALUE       /* the parameter's first value */
} settings_found;

/* Finds the parameter get_driver_parameter and get_driver_boolean_parameter
 * answer from: the last top-level one named key, stored in *parameter (null
 * when absent, as for a null or invalid handle, or a null key). Valid until
 * the handle is unloaded. */
SETTINGS_INTERNAL settings_found find_settings_parameter(const loaded_settings* handle,
                                                         const char* key,
                                                         const settings_parameter** parameter);

/* The boolean words, in pairs: settings_true_words[i] and
 * settings_false_words[i] are opposites. Each list ends in a null. */
SETTINGS_INTERNAL extern const char* const settings_true_words[];
SETTINGS_INTERNAL extern const char* const settings_false_words[];

/* What get_driver_boolean_parameter makes of a first value: 1 for a true
 * word, 0 for a false one, -1 for a word that is neither. Words compare
 * without regard to ASCII case. */
SETTINGS_INTERNAL int settings_boolean_word(const char* value);

#ifdef __cplusplus
}
#endif

#endif /* SPINDREL_SETTINGS_QUERY_H */
