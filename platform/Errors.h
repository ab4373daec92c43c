/*
 * Host stand-in: the platform's result codes that Spindrel uses, with the
 * platform's values. Usable from C and C++, since the settings library is C.
 */
#ifndef _ERRORS_H
#define _ERRORS_H

#include <limits.h>

#define B_GENERAL_ERROR_BASE INT_MIN
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)

#define B_NO_MEMORY (B_GENERAL_ERROR_BASE + 0)   /* 0x80000000 */
#define B_BAD_VALUE (B_GENERAL_ERROR_BASE + 5)   /* 0x80000005 */
#define B_LINK_LIMIT (B_STORAGE_ERROR_BASE + 12) /* 0x8000600C */

#define B_OK ((int)0)
#define B_ERROR (-1)

#endif /* _ERRORS_H */
