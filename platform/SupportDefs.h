/*
 * Host stand-in: the platform's sized integer types and its status type, and
 * its result codes (Errors.h), as far as Spindrel uses them. Usable from C and
 * C++, since the settings library is C.
 */
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <Errors.h>

#include <stdint.h>

typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

/* Negative means failure. */
typedef int32 status_t;

#endif /* _SUPPORT_DEFS_H */
