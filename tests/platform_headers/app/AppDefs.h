/*
 * Defines two mouse message codes as multi-character constants, whose values are
 * implementation-defined.
 */
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

enum
{
    B_MOUSE_MOVED = '_MMV',
    B_MOUSE_WHEEL_CHANGED = '_MWC'
};

#endif
