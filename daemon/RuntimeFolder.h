// Where spindrel daemon keeps its lock and what it does with each device:
// the unit's RuntimeDirectory, which systemd names in $RUNTIME_DIRECTORY,
// else /run/spindrel.
#ifndef SPINDREL_DAEMON_RUNTIME_FOLDER_H
#define SPINDREL_DAEMON_RUNTIME_FOLDER_H

#include <string>

std::string RuntimeFolder();

#endif // SPINDREL_DAEMON_RUNTIME_FOLDER_H
