#include "addon/Spindrel.h"

#include "addon/ModifierNames.h"
#include "addon/SettingsReading.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>

static_assert(sizeof(bool) == 1, "the settings record's flags are one byte each");

const char* const kSpindrelSettingsPath = "/boot/home/config/settings/spindrel.settings";

Spindrel::Spindrel()
{
    SetInitialValues();
    LoadSettings();
}

Spindrel::Spindrel(loaded_settings* settings, std::vector<KeyReading>* readings)
{
    SetInitialValues();
    ReadSettings(settings, *this, readings);
}

Spindrel::~Spindrel() = default;

// The values of a file without any key: the key table holds every default.
void Spindrel::SetInitialValues()
{
    ReadSettings(nullptr, *this, nullptr);
}

status_t Spindrel::InitCheck()
{
    return B_OK;
}

// Kept short so that messages which are not wheel messages, most of them,
// leave again at once: the rewrite lives in WheelDeltas.cpp, so the registers
// it needs are saved only when a wheel message comes.
filter_result Spindrel::Filter(BMessage* message, BList*)
{
    const uint32 state = modifiers();
    if (Bypassed(state) || message->what != B_MOUSE_WHEEL_CHANGED)
        return B_DISPATCH_MESSAGE;
    return RewriteWheelDeltas(message, state);
}

// Every text a query hands out lives in the handle, so each is used up before
// the handle is released at the end.
void Spindrel::LoadSettings()
{
    loaded_settings* settings = load_driver_settings_from_path(kSpindrelSettingsPath);
    if (settings != nullptr)
        ReadSettings(settings, *this, nullptr);
    unload_driver_settings(settings);
}

uint32 Spindrel::StringToKey(const char* name)
{
    return ModifierBit(name);
}
