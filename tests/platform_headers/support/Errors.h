/*
 * Defines status codes as int constants: B_OK is 0, and the errors are negative, counted up from
 * INT_MIN except for B_ERROR.
 */
#ifndef _ERRORS_H
#define _ERRORS_H

#include <limits.h>

#define B_GENERAL_ERROR_BASE INT_MIN
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)

#define B_NO_MEMORY (B_GENERAL_ERROR_BASE + 0)
#define B_BAD_VALUE (B_GENERAL_ERROR_BASE + 5)
#define B_LINK_LIMIT (B_STORAGE_ERROR_BASE + 12)

#define B_OK ((int)0)
#define B_ERROR (-1)

#endif
