// The stand-in has the platform's shapes, so that an add-on that works here
// finds its fields and its base where the platform puts them.
#include "addon/Spindrel.h"
#include "inputserver/InputServer.h"

#include <AppDefs.h>
#include <InputServerFilter.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace {

template <typename Object, typename Member>
size_t OffsetOf(const Object& object, const Member& member)
{
    return static_cast<size_t>(reinterpret_cast<const char*>(&member) -
                               reinterpret_cast<const char*>(&object));
}

TEST(StandIn, AMessagesCodeFollowsItsVtable)
{
    static_assert(std::has_virtual_destructor_v<BMessage>);
    const HostMessage message(B_MOUSE_WHEEL_CHANGED);
    EXPECT_EQ(OffsetOf(message, message.what), sizeof(void*));
}

TEST(StandIn, AFiltersOwnFieldsFollowTheBasesReservedWords)
{
    // A vtable pointer, then uint32 _reserved[4].
    EXPECT_EQ(sizeof(BInputServerFilter), sizeof(void*) + 4 * sizeof(uint32));
    const Spindrel filter(nullptr, nullptr);
    EXPECT_EQ(OffsetOf(filter, filter.x2_up), sizeof(BInputServerFilter));
}

TEST(StandIn, CodesHaveThePlatformsValues)
{
    static_assert(B_SKIP_MESSAGE == 0 && B_DISPATCH_MESSAGE == 1);
    static_assert(std::is_same_v<decltype(B_OK), int> && B_OK == 0 && B_ERROR == -1);
    EXPECT_EQ(static_cast<uint32>(B_NO_MEMORY), 0x80000000u);
    EXPECT_EQ(static_cast<uint32>(B_BAD_VALUE), 0x80000005u);
    EXPECT_EQ(static_cast<uint32>(B_LINK_LIMIT), 0x8000600Cu);
    EXPECT_EQ(static_cast<uint32>(B_MOUSE_WHEEL_CHANGED), 0x5F4D5743u); // '_MWC'
}

} // namespace
