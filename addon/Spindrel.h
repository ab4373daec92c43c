// Spindrel: an Input Server filter that turns a mouse's second wheel, which the
// driver reports as vertical deltas of a recognisable size, into horizontal
// scrolling, and can swap, accelerate and invert the wheels.
#ifndef SPINDREL_H
#define SPINDREL_H

#include <InputServerFilter.h>
#include <SupportDefs.h>

class BList;
class BMessage;
struct SettingKey;
struct loaded_settings;

// The file the add-on reads once, when the filter is created.
extern const char* const kSpindrelSettingsPath;

class Spindrel : public BInputServerFilter
{
  public:
    // Sets the initial settings, then reads kSpindrelSettingsPath over them.
    Spindrel();
    // The same, reading settingsPath instead: for hosts that check another file.
    explicit Spindrel(const char* settingsPath);
    ~Spindrel() override;

    // Always B_OK: a missing or broken settings file leaves the initial values.
    status_t InitCheck() override;

    // Rewrites the two wheel-delta fields of a B_MOUSE_WHEEL_CHANGED message
    // in place; every message is passed on (B_DISPATCH_MESSAGE). Calls
    // modifiers() once, allocates nothing, never touches outList, and keeps no
    // state, so it may run on any thread.
    filter_result Filter(BMessage* message, BList* outList) override;

    // Reads kSpindrelSettingsPath into the settings record.
    void LoadSettings();

    // The bit of one modifier name ("B_SHIFT_KEY"), compared exactly; 0 for a
    // null, empty or unknown name.
    uint32 StringToKey(const char* name);

    // The settings record, each field named after the key that sets it. Written
    // only while the filter is constructed; a host may read it afterwards.
    float x2_up = 0.0f;   // delta pair with which the driver reports the
    float y2_up = -2.0f;  // second wheel turned up
    float x2_down = 0.0f; // ... and turned down
    float y2_down = 2.0f;
    bool toggle_wheels = false;       // swap the wheels when no toggle key is active
    bool invert_horizontal = false;   // negate the outgoing horizontal delta
    bool invert_vertical = false;     // negate the outgoing vertical delta
    uint32 speedup_factor = 2;        // multiplier under accel_key; 0 switches it off
    uint32 accel_key = 0;             // modifier masks; 0 is never active
    uint32 wheel_toggle_key = 0x0010; // B_SCROLL_LOCK: reverses toggle_wheels
    uint32 bypass_key = 0;            // leaves every message untouched

  private:
    void LoadSettingsFrom(const char* path);
    void ReadSetting(loaded_settings* settings, const SettingKey& key);
    bool IsSecondWheel(float dx, float dy) const;
    // Filter's work on a wheel message, under the modifier state it read.
    filter_result RewriteWheelDeltas(BMessage* message, uint32 state);
};

// The add-on's entry point (AddOn.cpp, built into the module only): a new
// Spindrel reading kSpindrelSettingsPath, owned by the caller; null when
// memory is short.
extern "C" BInputServerFilter* instantiate_input_filter();

#endif // SPINDREL_H
