// The add-on as the Input Server sees it: a module loaded with dlopen, its
// entry point found by its plain name, the filter destroyed through its base.
#include "support/FilterHost.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

struct loaded_settings;

// Functions of the settings library's names, exported by this host as any
// library loaded before the add-on may export them. The module must call its
// own, never these.
namespace {
int sMarkerCalls = 0;
}

extern "C" {
loaded_settings* load_driver_settings_from_path(const char*)
{
    sMarkerCalls++;
    return nullptr;
}
const char* get_driver_parameter(loaded_settings*, const char*, const char* ifAbsent, const char*)
{
    sMarkerCalls++;
    return ifAbsent;
}
bool get_driver_boolean_parameter(loaded_settings*, const char*, bool ifAbsent, bool)
{
    sMarkerCalls++;
    return ifAbsent;
}
status_t unload_driver_settings(loaded_settings*)
{
    sMarkerCalls++;
    return B_OK;
}
}

namespace {

using Instantiate = BInputServerFilter* (*)();

struct ModuleCloser
{
    void operator()(void* module) const { dlclose(module); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

Module OpenAddOn(const char* path)
{
    Module module(dlopen(path, RTLD_NOW | RTLD_LOCAL));
    EXPECT_NE(module, nullptr) << dlerror();
    return module;
}

// Makes a filter through the module's entry point and checks it filters
// with the initial settings.
void HostThroughEntryPoint(void* module)
{
    auto instantiate = reinterpret_cast<Instantiate>(dlsym(module, "instantiate_input_filter"));
    ASSERT_NE(instantiate, nullptr) << dlerror();
    std::unique_ptr<BInputServerFilter> filter(instantiate());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->InitCheck(), B_OK);
    EXPECT_EQ(Filtered(*filter, 0, 2), (Deltas{1, 0}));
    EXPECT_EQ(Filtered(*filter, 0, 2, B_SCROLL_LOCK), (Deltas{0, 1}));
}

TEST(AddOnModule, HostsTheFilterThroughItsEntryPoint)
{
    Module module = OpenAddOn(SPINDREL_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    HostThroughEntryPoint(module.get());
}

TEST(AddOnModule, CallsItsOwnSettingsFunctionsWhateverTheHostExports)
{
    const std::pair<const char*, void*> markers[] = {
        {"load_driver_settings_from_path",
         reinterpret_cast<void*>(&load_driver_settings_from_path)},
        {"get_driver_parameter", reinterpret_cast<void*>(&get_driver_parameter)},
        {"get_driver_boolean_parameter", reinterpret_cast<void*>(&get_driver_boolean_parameter)},
        {"unload_driver_settings", reinterpret_cast<void*>(&unload_driver_settings)}};
    for (const auto& [name, marker] : markers)
        ASSERT_EQ(dlsym(RTLD_DEFAULT, name), marker) << name << " does not resolve to the marker";

    Module module = OpenAddOn(SPINDREL_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    sMarkerCalls = 0;
    HostThroughEntryPoint(module.get());
    EXPECT_EQ(sMarkerCalls, 0);
}

TEST(AddOnModule, ExportsItsFunctionsUnderPlainNames)
{
    Module module = OpenAddOn(SPINDREL_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    for (const char* name :
         {"instantiate_input_filter", "load_driver_settings_from_path", "get_driver_parameter",
          "get_driver_boolean_parameter", "unload_driver_settings", "_ZN8Spindrel12LoadSettingsEv",
          "_ZN8Spindrel11StringToKeyEPKc"}) {
        EXPECT_NE(dlsym(module.get(), name), nullptr) << name;
    }
    // The diagnostics entry points are for the spindrel command only.
    for (const char* name :
         {"parse_settings_text", "load_settings_reporting", "read_parameter_list"}) {
        EXPECT_EQ(dlsym(module.get(), name), nullptr) << name;
    }
}

// Built with every symbol hidden by default, the module still exports its
// entry point, which its source marks for export.
TEST(AddOnModule, ExportsItsEntryPointWhenSymbolsAreHiddenByDefault)
{
    Module module = OpenAddOn(SPINDREL_HIDDEN_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(dlsym(module.get(), "load_driver_settings_from_path"), nullptr)
        << "the module was not built with hidden symbols";
    HostThroughEntryPoint(module.get());
}

} // namespace
