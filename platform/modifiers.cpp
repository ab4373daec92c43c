#include <Host.h>
#include <InterfaceDefs.h>

#include <atomic>

// Relaxed is enough: the state is one word with no data hanging off it.
static std::atomic<uint32> sModifierState{0};

uint32 modifiers()
{
    return sModifierState.load(std::memory_order_relaxed);
}

void set_modifiers(uint32 state)
{
    sModifierState.store(state, std::memory_order_relaxed);
}
