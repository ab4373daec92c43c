/*
 * Names the integer types by width, which holds where short has 16 bits and int 32, and makes
 * status_t signed so that negative error codes fit.
 */
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <BeBuild.h>
#include <Errors.h>

#include <stddef.h>

typedef signed char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
typedef int int32;
typedef unsigned int uint32;
typedef long long int64;
typedef unsigned long long uint64;

typedef int32 status_t;

#endif
