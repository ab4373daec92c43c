/* Queries on a loaded tree. They only read, so threads may share a handle. */
#include "settings_internal.h"

#include <string.h>

/* Blocks are not searched: their children belong to the parameter that opens
 * them. */
const settings_parameter* find_settings_parameter(const loaded_settings* handle, const char* key)
{
    if (handle == NULL || handle->magic != SETTINGS_MAGIC || key == NULL)
        return NULL;
    for (int32 i = handle->parameter_count - 1; i >= 0; i--) {
        if (strcmp(handle->parameters[i].name, key) == 0)
            return &handle->parameters[i];
    }
    return NULL;
}

const char* get_driver_parameter(loaded_settings* handle, const char* key, const char* if_absent,
                                 const char* if_no_value)
{
    const settings_parameter* parameter = find_settings_parameter(handle, key);
    if (parameter == NULL)
        return if_absent;
    if (parameter->value_count == 0)
        return if_no_value;
    return parameter->values[0];
}

/* ASCII only, so that the host's locale cannot change what a word means. */
static bool equal_ignoring_case(const char* a, const char* b)
{
    for (;; a++, b++) {
        char ca = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? (char)(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

static bool is_any_word(const char* value, const char* const* words)
{
    for (; *words != NULL; words++) {
        if (equal_ignoring_case(value, *words))
            return true;
    }
    return false;
}

int settings_boolean_word(const char* value)
{
    static const char* const true_words[] = {"true", "yes", "on", "enable", "enabled", NULL};
    static const char* const false_words[] = {"false", "no", "off", "disable", "disabled", NULL};

    if (strcmp(value, "1") == 0 || is_any_word(value, true_words))
        return 1;
    if (strcmp(value, "0") == 0 || is_any_word(value, false_words))
        return 0;
    return -1;
}

bool get_driver_boolean_parameter(loaded_settings* handle, const char* key, bool if_absent,
                                  bool if_no_value)
{
    const settings_parameter* parameter = find_settings_parameter(handle, key);
    if (parameter == NULL)
        return if_absent;
    if (parameter->value_count == 0)
        return if_no_value;
    const int word = settings_boolean_word(parameter->values[0]);
    return word < 0 ? if_absent : word == 1;
}
