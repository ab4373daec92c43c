// The options spindrel.service gives the daemon: SPINDREL_OPTIONS, read from
// its environment file as systemd reads an EnvironmentFile, and split into
// words at white space, as systemd splits $SPINDREL_OPTIONS in ExecStart.
#ifndef SPINDREL_SERVICE_OPTIONS_H
#define SPINDREL_SERVICE_OPTIONS_H

#include <string>
#include <vector>

// The words of the variable's last assignment, none when the file or the
// variable is not there. False, with why in *fault, when the file cannot be
// read or a line of it does not read.
bool ReadServiceOptions(const std::string& path, std::vector<std::string>* words,
                        std::string* fault);

// The same for a file's text.
bool ServiceOptionsOf(const std::string& text, std::vector<std::string>* words, std::string* fault);

#endif // SPINDREL_SERVICE_OPTIONS_H
