/* Releasing a tree: children before their parents, last before first. */
#include "settings/settings_internal.h"

#include <stdlib.h>

/* The strings are not freed: they live in the handle's text. */
static void release_parameter(settings_parameter* parameter)
{
    for (int32 i = parameter->parameter_count - 1; i >= 0; i--)
        release_parameter(&parameter->parameters[i]);
    free(parameter->parameters);
    free(parameter->values);
}

void release_settings(loaded_settings* handle)
{
    for (int32 i = handle->parameter_count - 1; i >= 0; i--)
        release_parameter(&handle->parameters[i]);
    free(handle->parameters);
    free(handle->text);
    /* A stale pointer to a released handle then fails the validity test as
     * long as the memory is not reused. */
    handle->magic = 0;
    free(handle);
}

status_t unload_driver_settings(loaded_settings* handle)
{
    if (handle == NULL || handle->magic != SETTINGS_MAGIC)
        return B_BAD_VALUE;
    release_settings(handle);
    return B_OK;
}
