// The example settings file (examples/spindrel.settings), which setup writes
// where there is no settings file yet.
#ifndef SPINDREL_EXAMPLE_SETTINGS_H
#define SPINDREL_EXAMPLE_SETTINGS_H

#include <string_view>

std::string_view ExampleSettings();

#endif // SPINDREL_EXAMPLE_SETTINGS_H
