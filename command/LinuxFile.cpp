/*
 * Words a device block by the line its name stands on and its first value, for messages that say
 * which settings a device runs.
 */
#include "command/LinuxFile.h"

#include "text/SafeText.h"

std::string LinuxFile::BlockText(const DeviceBlock* block) const
{
    if (block == nullptr)
        return "the top-level settings";
    const settings_parameter& line = block->Line();
    std::string text = "the block on line " + std::to_string(Source().PlaceOf(line.name).line) +
                       " (" + kDeviceBlock;
    if (line.value_count > 0)
        text += " " + Quoted(line.values[0]);
    return text + ")";
}
