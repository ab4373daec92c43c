// The add-on as the Input Server sees it: a module loaded with dlopen, its
// entry point found by its plain name, the filter destroyed through its base.
#include "support/FilterHost.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

using Instantiate = BInputServerFilter* (*)();

struct ModuleCloser
{
    void operator()(void* module) const { dlclose(module); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

Module OpenAddOn()
{
    Module module(dlopen(SPINDREL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL));
    EXPECT_NE(module, nullptr) << dlerror();
    return module;
}

TEST(AddOnModule, HostsTheFilterThroughItsEntryPoint)
{
    Module module = OpenAddOn();
    ASSERT_NE(module, nullptr);
    auto instantiate =
        reinterpret_cast<Instantiate>(dlsym(module.get(), "instantiate_input_filter"));
    ASSERT_NE(instantiate, nullptr) << dlerror();

    std::unique_ptr<BInputServerFilter> filter(instantiate());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->InitCheck(), B_OK);
    EXPECT_EQ(Filtered(*filter, 0, 2), (Deltas{1, 0}));
    EXPECT_EQ(Filtered(*filter, 0, 2, B_SCROLL_LOCK), (Deltas{0, 1}));
}

TEST(AddOnModule, ExportsItsFunctionsUnderPlainNames)
{
    Module module = OpenAddOn();
    ASSERT_NE(module, nullptr);
    for (const char* name :
         {"instantiate_input_filter", "load_driver_settings_from_path", "get_driver_parameter",
          "get_driver_boolean_parameter", "unload_driver_settings"}) {
        EXPECT_NE(dlsym(module.get(), name), nullptr) << name;
    }
    // The diagnostics entry points are for the spindrel command only.
    for (const char* name :
         {"parse_settings_text", "load_settings_reporting", "read_parameter_list"}) {
        EXPECT_EQ(dlsym(module.get(), name), nullptr) << name;
    }
}

} // namespace
