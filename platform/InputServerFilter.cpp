/*
 * Default behaviour of a filter that overrides nothing: it reports itself usable and lets each
 * message through.
 */
#include <InputServerFilter.h>

BInputServerFilter::BInputServerFilter() : _reserved{} {}

BInputServerFilter::~BInputServerFilter() = default;

status_t BInputServerFilter::InitCheck()
{
    return B_OK;
}

filter_result BInputServerFilter::Filter(BMessage*, BList*)
{
    return B_DISPATCH_MESSAGE;
}

status_t BInputServerFilter::GetScreenRegion(BRegion*) const
{
    return B_ERROR;
}

// Empty bodies that keep the reserved virtual slots filled, so the vtable keeps its layout.
void BInputServerFilter::_ReservedInputServerFilter1() {}
void BInputServerFilter::_ReservedInputServerFilter2() {}
void BInputServerFilter::_ReservedInputServerFilter3() {}
void BInputServerFilter::_ReservedInputServerFilter4() {}
