/* Shared by the library's own sources only. */
#ifndef SPINDREL_SETTINGS_INTERNAL_H
#define SPINDREL_SETTINGS_INTERNAL_H

#include "settings/settings_query.h"
#include "settings/settings_report.h"

/*
 * Appends the parameters of one block (level > 0, the cursor just past its
 * "{") or of the whole text (level 0) to *array and *count, cutting words in
 * place. B_OK with the cursor past the block's "}" (or on the text's NUL);
 * otherwise a negative status with the cursor on the cause, as
 * settings_report describes. What was appended stays in *array either way.
 */
SETTINGS_INTERNAL status_t read_parameter_list(settings_parameter** array, int32* count,
                                               char** cursor, int32 level);

/* Frees a handle's tree, text and the handle itself, valid or half built. */
SETTINGS_INTERNAL void release_settings(loaded_settings* handle);

#endif /* SPINDREL_SETTINGS_INTERNAL_H */
