// The files setup writes for udevmon, and where they go on the machine.
#ifndef SPINDREL_UDEVMON_CONFIG_H
#define SPINDREL_UDEVMON_CONFIG_H

#include "setup/SetupPlan.h"

#include <string>
#include <string_view>

// udevmon reads its configuration from kUdevmonConfig and the .yaml files
// of kUdevmonConfigFolder; setup's own is kSetupConfig.
extern const char* const kUdevmonConfig;
extern const char* const kUdevmonConfigFolder;
extern const char* const kSetupConfig;
// The folder of the virtual mice's stored descriptions.
extern const char* const kDescriptionFolder;

// The first line of every file setup writes and may rewrite or remove; a file
// without it is someone else's.
extern const char* const kWrittenBySetup;
bool IsWrittenBySetup(std::string_view text);

// The muxer of mouse number (from 1): "spindrel-1".
std::string MuxerName(int number);
// The stored description of its virtual mouse.
std::string DescriptionPath(int number);

// What a muxer holds: the events that come during a 200 ms stall of any
// stage of its pipeline, from an 8 kHz mouse with up to four events a frame,
// plus a burst of 1000 modifier events, with room to spare.
constexpr int kMuxerQueueEvents = 10000;

// The udevmon configuration for the plan, whose mice are numbered from 1:
// the muxers, one reader per mouse (mux -i into spindrel evdev into uinput
// -c), a writer per mouse (intercept -g into the mouse's muxer) and one per
// keyboard (intercept into spindrel modifiers into every mouse's muxer).
// Every job starts its pipeline again when it ends: a reader as long as
// udevmon runs, a device job while its device is there; after a moment, and
// after a longer wait once it has failed quickly several times in a row.
// intercept is the name of interception-tools' intercept command
// ("interception" on Debian).
std::string UdevmonConfig(const SetupPlan& plan, const std::string& intercept);

#endif // SPINDREL_UDEVMON_CONFIG_H
