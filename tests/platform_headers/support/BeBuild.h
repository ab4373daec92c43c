/*
 * Maps _EXPORT to default symbol visibility and _IMPORT to nothing.
 */
#ifndef _BE_BUILD_H
#define _BE_BUILD_H

#define _EXPORT __attribute__((visibility("default")))
#define _IMPORT

#endif
