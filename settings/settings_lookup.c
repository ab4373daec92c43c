/* Queries on a loaded tree. They only read, so threads may share a handle. */
#include "settings/settings_internal.h"

#include <string.h>

/* Blocks are not searched: their children belong to the parameter that opens
 * them. */
settings_found find_settings_parameter(const loaded_settings* handle, const char* key,
                                       const settings_parameter** parameter)
{
    *parameter = NULL;
    if (handle == NULL || handle->magic != SETTINGS_MAGIC || key == NULL)
        return SETTINGS_KEY_ABSENT;
    for (int32 i = handle->parameter_count - 1; i >= 0; i--) {
        if (strcmp(handle->parameters[i].name, key) == 0) {
            *parameter = &handle->parameters[i];
            return (*parameter)->value_count == 0 ? SETTINGS_NO_VALUE : SETTINGS_VALUE;
        }
    }
    return SETTINGS_KEY_ABSENT;
}

const char* get_driver_parameter(loaded_settings* handle, const char* key, const char* if_absent,
                                 const char* if_no_value)
{
    const settings_parameter* parameter;
    const settings_found found = find_settings_parameter(handle, key, &parameter);
    if (found != SETTINGS_VALUE)
        return found == SETTINGS_NO_VALUE ? if_no_value : if_absent;
    return parameter->values[0];
}

/* "1" and "0" have no case, so they compare with the words. */
const char* const settings_true_words[] = {"true", "yes", "on", "enable", "enabled", "1", NULL};
const char* const settings_false_words[] = {"false", "no", "off", "disable", "disabled", "0", NULL};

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
    if (is_any_word(value, settings_true_words))
        return 1;
    if (is_any_word(value, settings_false_words))
        return 0;
    return -1;
}

bool get_driver_boolean_parameter(loaded_settings* handle, const char* key, bool if_absent,
                                  bool if_no_value)
{
    const settings_parameter* parameter;
    const settings_found found = find_settings_parameter(handle, key, &parameter);
    if (found != SETTINGS_VALUE)
        return found == SETTINGS_NO_VALUE ? if_no_value : if_absent;
    const int word = settings_boolean_word(parameter->values[0]);
    return word < 0 ? if_absent : word == 1;
}
