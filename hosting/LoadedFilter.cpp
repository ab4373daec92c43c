/*
 * Builds a Spindrel from a settings file whose loaded tree lives only until FilterFromFile
 * returns.
 */
#include "hosting/LoadedFilter.h"

namespace {

struct Unloader
{
    void operator()(loaded_settings* settings) const { unload_driver_settings(settings); }
};

} // namespace

std::unique_ptr<Spindrel> FilterFromFile(const char* path)
{
    const std::unique_ptr<loaded_settings, Unloader> settings(load_driver_settings_from_path(path));
    return std::make_unique<Spindrel>(settings.get(), nullptr);
}
