// The add-on's entry point, the one symbol the Input Server looks up.
#include "addon/Spindrel.h"

#include <new>

extern "C" SPINDREL_EXPORT BInputServerFilter* instantiate_input_filter()
{
    return new (std::nothrow) Spindrel();
}
