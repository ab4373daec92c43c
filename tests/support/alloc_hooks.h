/*
 * Forced into the settings library's sources (with -include) for builds that
 * watch its allocations: every malloc, realloc and free it makes goes through
 * these functions, which the test or benchmark that links it defines.
 */
#ifndef SPINDREL_ALLOC_HOOKS_H
#define SPINDREL_ALLOC_HOOKS_H

#include <stddef.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

void* hooked_malloc(size_t size);
void* hooked_realloc(void* block, size_t size);
void hooked_free(void* block);

#ifdef __cplusplus
}
#endif

#ifndef SPINDREL_ALLOC_HOOKS_DEFINITION
#define malloc(size) hooked_malloc(size)
#define realloc(block, size) hooked_realloc(block, size)
#define free(block) hooked_free(block)
#endif

#endif /* SPINDREL_ALLOC_HOOKS_H */
