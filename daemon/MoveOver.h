// A machine set up by the udevmon jobs of the old `spindrel setup` is moved
// over to the daemon when it first starts: the jobs would grab the mice the
// daemon takes. Only the files that setup wrote go, known by their first
// lines and at their own names; a settings file edited there is carried to
// where the daemon reads it, when the one there is still the shipped one.
#ifndef SPINDREL_DAEMON_MOVE_OVER_H
#define SPINDREL_DAEMON_MOVE_OVER_H

#include <functional>
#include <string>
#include <string_view>

// The commented example settings, as the command carries it: the file the
// package ships as /etc/spindrel/spindrel.settings.
std::string_view ShippedSettings();

// Moves the old setup over under root ("" for the machine itself), telling
// each file removed or carried, and each that could not be. Returns true
// when udevmon's configuration changed, so that udevmon should be
// restarted. Throws std::bad_alloc when memory is short.
bool MoveOverOldJobs(const std::string& root, const std::function<void(const std::string&)>& say);

#endif // SPINDREL_DAEMON_MOVE_OVER_H
