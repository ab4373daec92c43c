#include "Spindrel.h"
#include "SettingsReading.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>

static_assert(sizeof(bool) == 1, "the settings record's flags are one byte each");

Spindrel::Spindrel()
{
    SetInitialValues();
    LoadSettings();
}

Spindrel::Spindrel(const char* settingsPath)
{
    SetInitialValues();
    LoadSettingsFrom(settingsPath);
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
    if (IsActive(bypass_key, state) || message->what != B_MOUSE_WHEEL_CHANGED)
        return B_DISPATCH_MESSAGE;
    return RewriteWheelDeltas(message, state);
}
