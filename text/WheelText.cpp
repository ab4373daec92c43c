/*
 * Builds the text of a modifier mask from the name table; bits without an entry add nothing.
 */
#include "text/WheelText.h"

#include "addon/ModifierNames.h"

std::string ModifierNamesText(uint32 mask)
{
    std::string names;
    for (const ModifierName& modifier : kModifierNames) {
        if ((mask & modifier.bit) != 0)
            names += (names.empty() ? "" : " ") + std::string(modifier.name);
    }
    return names;
}
