/*
 * Turns the text of a modifier name into its bit by comparing it with a constant table, entry by
 * entry.
 */
#include "addon/ModifierNames.h"

#include <InterfaceDefs.h>

#include <cstring>

const ModifierName kModifierNames[16] = {
    {"B_SHIFT_KEY", B_SHIFT_KEY},
    {"B_COMMAND_KEY", B_COMMAND_KEY},
    {"B_CONTROL_KEY", B_CONTROL_KEY},
    {"B_CAPS_LOCK", B_CAPS_LOCK},
    {"B_SCROLL_LOCK", B_SCROLL_LOCK},
    {"B_NUM_LOCK", B_NUM_LOCK},
    {"B_OPTION_KEY", B_OPTION_KEY},
    {"B_MENU_KEY", B_MENU_KEY},
    {"B_LEFT_SHIFT_KEY", B_LEFT_SHIFT_KEY},
    {"B_RIGHT_SHIFT_KEY", B_RIGHT_SHIFT_KEY},
    {"B_LEFT_COMMAND_KEY", B_LEFT_COMMAND_KEY},
    {"B_RIGHT_COMMAND_KEY", B_RIGHT_COMMAND_KEY},
    {"B_LEFT_CONTROL_KEY", B_LEFT_CONTROL_KEY},
    {"B_RIGHT_CONTROL_KEY", B_RIGHT_CONTROL_KEY},
    {"B_LEFT_OPTION_KEY", B_LEFT_OPTION_KEY},
    {"B_RIGHT_OPTION_KEY", B_RIGHT_OPTION_KEY},
};

uint32 ModifierBit(const char* name)
{
    // strcmp must not be given a null pointer, so null is answered first; an empty name needs no
    // such check, as it equals no entry and ends at the final 0.
    if (name == nullptr)
        return 0;
    for (const ModifierName& modifier : kModifierNames) {
        if (std::strcmp(name, modifier.name) == 0)
            return modifier.bit;
    }
    return 0;
}
