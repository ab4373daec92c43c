// Spindrel: an Input Server filter that turns a mouse's second wheel, which the
// driver reports as vertical deltas of a recognisable size, into horizontal
// scrolling, and can swap, accelerate and invert the wheels.
#ifndef SPINDREL_H
#define SPINDREL_H

#include "ModifierMask.h"

#include <InputServerFilter.h>
#include <SupportDefs.h>

#include <vector>

class BList;
class BMessage;
struct KeyReading;
struct loaded_settings;

// The file the add-on reads once, when the filter is created.
extern const char* const kSpindrelSettingsPath;

// What the filter does to a wheel message that is not the second wheel's,
// under one modifier state: (h, v) = (dx, dy), or (dy, dx) when swapped, each
// multiplied by factor when accelerating, then negated where inverted (a
// zero of either sign stays as it is).
struct WheelRule
{
    bool bypass; // the message is left untouched
    bool swap;
    bool accelerate; // multiply by factor
    uint32 factor;
    bool invertHorizontal;
    bool invertVertical;
};

class Spindrel : public BInputServerFilter
{
  public:
    // Sets the initial settings, then reads kSpindrelSettingsPath over them.
    Spindrel();
    // The same, reading settingsPath instead: for hosts that use another file.
    explicit Spindrel(const char* settingsPath);
    // The same, reading a handle the caller loaded and still owns (null: no
    // file), and telling how each key was read when readings is not null
    // (see SettingsReading.h).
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

    // Filter's decisions, for hosts that apply them to deltas of their own
    // (the Linux host's high-resolution wheels), and defined here so that
    // every caller, Filter first, inlines them. Exact float comparisons: -0
    // matches 0, a NaN matches nothing.
    bool IsSecondWheel(float dx, float dy) const
    {
        return (dx == x2_up || dx == x2_down) && (dy == y2_up || dy == y2_down);
    }
    // The second wheel's step for a report matched by IsSecondWheel: -1 when
    // dy is y2_up, +1 otherwise (before acceleration). The direction comes
    // from dy alone, even when dx matched the other pattern.
    float SecondWheelStep(float dy) const { return dy == y2_up ? -1.0f : 1.0f; }
    WheelRule RuleFor(uint32 modifierState) const
    {
        return {IsActive(bypass_key, modifierState),
                toggle_wheels != IsActive(wheel_toggle_key, modifierState),
                speedup_factor != 0 && IsActive(accel_key, modifierState),
                speedup_factor,
                invert_horizontal,
                invert_vertical};
    }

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
    void LoadSettingsFrom(const char* path);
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
