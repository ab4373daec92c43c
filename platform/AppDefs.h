// Host stand-in: the message code of a wheel turned.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

enum
{
    B_MOUSE_WHEEL_CHANGED = 0x5F4D5743 // '_MWC'
};

#endif // _APP_DEFS_H
