/*
 * Host stand-in: the basic types and result codes of the platform, as far as
 * Spindrel uses them. Usable from C and C++, since the settings library is C.
 */
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <stdint.h>

typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

/* Negative means failure. */
typedef int32 status_t;

/* The error codes are written from INT32_MIN so that they need no
 * implementation-defined conversion from an unsigned literal. */
#define B_OK ((status_t)0)
#define B_ERROR ((status_t)-1)
#define B_NO_MEMORY ((status_t)INT32_MIN)             /* 0x80000000 */
#define B_BAD_VALUE ((status_t)(INT32_MIN + 0x5))     /* 0x80000005 */
#define B_LINK_LIMIT ((status_t)(INT32_MIN + 0x600C)) /* 0x8000600C */

#endif /* _SUPPORT_DEFS_H */
