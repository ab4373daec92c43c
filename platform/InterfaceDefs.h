// Host stand-in: the modifier and lock bits, and the call that reports them.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <SupportDefs.h>

enum
{
    B_SHIFT_KEY = 0x0001,
    B_COMMAND_KEY = 0x0002,
    B_CONTROL_KEY = 0x0004,
    B_CAPS_LOCK = 0x0008,
    B_SCROLL_LOCK = 0x0010,
    B_NUM_LOCK = 0x0020,
    B_OPTION_KEY = 0x0040,
    B_MENU_KEY = 0x0080,
    B_LEFT_SHIFT_KEY = 0x0100,
    B_RIGHT_SHIFT_KEY = 0x0200,
    B_LEFT_COMMAND_KEY = 0x0400,
    B_RIGHT_COMMAND_KEY = 0x0800,
    B_LEFT_CONTROL_KEY = 0x1000,
    B_RIGHT_CONTROL_KEY = 0x2000,
    B_LEFT_OPTION_KEY = 0x4000,
    B_RIGHT_OPTION_KEY = 0x8000
};

// The modifier keys held and the locks switched on, as a mask of the bits
// above. A lock's bit stays set for as long as the lock is on. Whoever plays
// the Input Server defines it: on the platform its application kit, here the
// hosts (inputserver/).
uint32 modifiers();

#endif // _INTERFACE_DEFS_H
