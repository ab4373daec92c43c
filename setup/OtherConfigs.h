// The device jobs of udevmon's other configurations, which may select the
// devices setup writes jobs for: udevmon runs only the first job that
// matches a device.
#ifndef SPINDREL_OTHER_CONFIGS_H
#define SPINDREL_OTHER_CONFIGS_H

#include "setup/DeviceSelector.h"

#include <string>
#include <vector>

struct OtherJob
{
    std::string place; // "/etc/interception/udevmon.yaml:12", where its JOB is
    DeviceSelector selector;
};

struct OtherConfigs
{
    std::vector<OtherJob> jobs;
    // What could not be compared, each with why: "PLACE: ...".
    std::vector<std::string> problems;
};

// Reads the configurations udevmon reads under root, setup's own left out.
// A job whose selector cannot be read is told in problems, and so is a file
// that is no YAML.
OtherConfigs ReadOtherConfigs(const std::string& root);

#endif // SPINDREL_OTHER_CONFIGS_H
