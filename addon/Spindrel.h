// Spindrel: an Input Server filter that turns a mouse's second wheel, which the
// driver reports as vertical deltas of a recognisable size, into horizontal
// scrolling, and can swap, accelerate and invert the wheels.
#ifndef SPINDREL_H
#define SPINDREL_H

#include "addon/ModifierMask.h"
#include "addon/WheelRule.h"

#include <InputServerFilter.h>
#include <SupportDefs.h>

#include <vector>

class BList;
class BMessage;
struct KeyReading;
struct loaded_settings;

// The file the add-on reads once, when the filter is created.
extern const char* const kSpindrelSettingsPath;

class Spindrel : public BInputServerFilter
{
  public:
    // Sets the initial settings, then reads kSpindrelSettingsPath over them.
    Spindrel();
    // The same, reading a handle the caller loaded and still owns (null: no
    // file), and telling how each key was read when readings is not null
    // (see addon/SettingsReading.h).
    Spindrel(loaded_settings* settings, std::vector<KeyReading>* readings);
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

    // Filter's decisions, for hosts that apply the rule to deltas of their
    // own (the Linux host's events), and defined here so that every caller,
    // Filter first, inlines them.
    bool Bypassed(uint32 modifierState) const { return IsActive(bypass_key, modifierState); }
    WheelRule RuleFor(uint32 modifierState) const
    {
        return {Bypassed(modifierState),
                toggle_wheels != IsActive(wheel_toggle_key, modifierState),
                speedup_factor != 0 && IsActive(accel_key, modifierState),
                speedup_factor,
                invert_horizontal,
                invert_vertical};
    }
    // Whether a report is the second wheel's. Exact float comparisons: -0
    // matches 0, a NaN matches nothing.
    bool IsSecondWheel(float dx, float dy) const
    {
        return (dx == x2_up || dx == x2_down) && (dy == y2_up || dy == y2_down);
    }
    // For a report IsSecondWheel matched: whether the wheel was turned up,
    // from dy alone, even when dx matched the other pattern.
    bool SecondWheelTurnedUp(float dy) const { return dy == y2_up; }

    // The settings record, each field named after the key that sets it; the
    // initial values are those of an absent key (see kSettingKeys). Written
    // only while the filter is constructed; a host may read it afterwards.
    float x2_up;   // delta pair with which the driver reports the second
    float y2_up;   // wheel turned up
    float x2_down; // ... and turned down
    float y2_down;
    bool toggle_wheels;      // swap the wheels when no toggle key is active
    bool invert_horizontal;  // negate the outgoing horizontal delta
    bool invert_vertical;    // negate the outgoing vertical delta
    uint32 speedup_factor;   // multiplier under accel_key; 0 switches it off
    uint32 accel_key;        // modifier masks; 0 is never active
    uint32 wheel_toggle_key; // reverses toggle_wheels
    uint32 bypass_key;       // leaves every message untouched

  private:
    void SetInitialValues();
    // Filter's work on a wheel message, under the modifier state it read.
    filter_result RewriteWheelDeltas(BMessage* message, uint32 state);
};

// The platform's headers define _EXPORT to mark a symbol for export; off the
// platform the compiler's visibility attribute does it, so that no build flag
// can hide the entry point.
#ifdef _EXPORT
#define SPINDREL_EXPORT _EXPORT
#else
#define SPINDREL_EXPORT __attribute__((visibility("default")))
#endif

// The add-on's entry point (AddOn.cpp, built into the module only), which the
// Input Server finds by its plain name: a new Spindrel reading
// kSpindrelSettingsPath, owned by the caller; null when memory is short.
extern "C" SPINDREL_EXPORT BInputServerFilter* instantiate_input_filter();

#endif // SPINDREL_H
