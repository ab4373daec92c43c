// Built without yaml-cpp, setup cannot read udevmon's other configurations,
// and says so.
#include "setup/OtherConfigs.h"

OtherConfigs ReadOtherConfigs(const std::string&)
{
    return {{},
            {"udevmon's other configurations were not compared with the jobs written: this "
             "spindrel was built without yaml-cpp"}};
}
