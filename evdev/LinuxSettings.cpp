/*
 * Builds, from a loaded settings handle, one record for the top level and one for each device
 * block, and picks the record a device gets. A block's HostRecord is made from a merged copy of
 * both levels; MakeLinux then applies the Linux defaults and reads the Linux keys level by level.
 * Lines, views and readings point into the handle's memory, so the handle must outlive them. The
 * reading happens in the constructors; later lookups only search the blocks.
 */
#include "evdev/LinuxSettings.h"

#include "evdev/LinuxDefaults.h"
#include "settings/settings_query.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

loaded_settings ViewOf(settings_parameter* parameters, int32 count)
{
    return {SETTINGS_MAGIC, count, parameters, nullptr};
}

// A Linux key as one level (the top level, or a block) gives it, into
// *speed or *flag.
LinuxReading ReadAt(const loaded_settings* level, const LinuxKey& key, WheelSpeed* speed,
                    bool* flag)
{
    LinuxReading reading{&key};
    if (level == nullptr)
        return reading;
    switch (find_settings_parameter(level, key.name, &reading.parameter)) {
    case SETTINGS_KEY_ABSENT:
        return reading;
    case SETTINGS_NO_VALUE:
        reading.source = LinuxSource::NoValue;
        if (key.kind == LinuxKeyKind::Boolean)
            *flag = kBooleanIfNoValue;
        return reading;
    case SETTINGS_VALUE:
        break;
    }
    const char* value = reading.parameter->values[0];
    reading.source = LinuxSource::Value;
    if (key.kind == LinuxKeyKind::Speed) {
        reading.fault = ReadWheelSpeed(value, speed);
        if (reading.fault != SpeedFault::None)
            reading.source = LinuxSource::NotRead;
    } else {
        // A negative word leaves *flag at the default the caller put there.
        const int word = settings_boolean_word(value);
        if (word < 0)
            reading.source = LinuxSource::NotRead;
        else
            *flag = word != 0;
    }
    return reading;
}

// Whether the parameter is one of the level's own.
bool IsIn(const loaded_settings* level, const settings_parameter* parameter)
{
    // std::less orders pointers into different arrays, where the built-in < promises no order.
    const std::less<const settings_parameter*> before;
    return level != nullptr && parameter != nullptr && !before(parameter, level->parameters) &&
           before(parameter, level->parameters + level->parameter_count);
}

// A key given at that level, even with a value that does not read: it
// stands for the level's value.
bool Given(const LinuxReading& reading)
{
    return reading.source != LinuxSource::Absent;
}

// The Linux keys of a record: the block's where it gives them, else the top
// level's, else the defaults; a given value that does not read is the
// default.
void ReadLinuxKeys(HostRecord& record, const loaded_settings* topLevel,
                   const loaded_settings* block)
{
    WheelSpeed speeds[kLinuxKeyCount];
    bool flags[kLinuxKeyCount];
    for (int i = 0; i < kLinuxKeyCount; i++) {
        const LinuxKey& key = kLinuxKeys[i];
        // The defaults are stored first, so a key absent from both levels keeps them.
        speeds[i] = key.speed;
        flags[i] = key.flag;
        LinuxReading reading = ReadAt(block, key, &speeds[i], &flags[i]);
        // An unreadable value in the block counts as given, so the top level's does not take its
        // place.
        if (!Given(reading) && !key.blocksOnly)
            reading = ReadAt(topLevel, key, &speeds[i], &flags[i]);
        record.linux[i] = reading;
    }
    // A block's wheel_speed is its speed on both axes, over a top-level
    // horizontal_wheel_speed.
    LinuxReading& horizontal = record.linux[kHorizontalWheelSpeed];
    // Readings point into the level they came from, which is how the two are told apart.
    const bool blockSetsSpeed = IsIn(block, record.linux[kWheelSpeed].parameter);
    // With wheel_speed 3 in the block and horizontal_wheel_speed 2 at the top level, both axes get
    // 3; a horizontal_wheel_speed in the block itself still stands.
    if (!Given(horizontal) || (blockSetsSpeed && !IsIn(block, horizontal.parameter))) {
        horizontal = LinuxReading{&kLinuxKeys[kHorizontalWheelSpeed]};
        speeds[kHorizontalWheelSpeed] = speeds[kWheelSpeed];
    }
    record.wheel.vertical = speeds[kWheelSpeed];
    record.wheel.horizontal = speeds[kHorizontalWheelSpeed];
    record.wheel.highResolution = flags[kHighResolutionWheel];
    record.ignore = flags[kIgnore];
}

void MakeLinux(HostRecord& record, const loaded_settings* topLevel, const loaded_settings* block)
{
    record.detectionOff = ApplyLinuxDefaults(record.filter, record.readings);
    ReadLinuxKeys(record, topLevel, block);
}

} // namespace

DeviceBlock::DeviceBlock(const loaded_settings* handle, const settings_parameter& line)
    : fLine(&line)
{
    for (int32 i = 0; i < line.value_count; i++)
        fSelectors.push_back(ReadSelector(line.values[i]));
    // Top-level parameters come first, then the block's; the copies are shallow and share the
    // handle's strings and values.
    fMerged.assign(handle->parameters, handle->parameters + handle->parameter_count);
    fMerged.insert(fMerged.end(), line.parameters, line.parameters + line.parameter_count);
    // Taken after the insert, which may move the array; fMerged must not grow later.
    fView = ViewOf(fMerged.data(), static_cast<int32>(fMerged.size()));
    fOwn = ViewOf(line.parameters, line.parameter_count);
    fRecord = std::make_unique<HostRecord>(&fView);
    fRecord->inBlock = true;
    // The levels go in apart, not merged, so that ReadLinuxKeys can tell a block's key from a
    // top-level one.
    MakeLinux(*fRecord, handle, &fOwn);
}

bool DeviceBlock::Matches(const DeviceIdentity& device) const
{
    return std::any_of(fSelectors.begin(), fSelectors.end(),
                       [&device](const Selector& one) { return ::Matches(one, device); });
}

LinuxSettings::LinuxSettings(loaded_settings* handle)
    : fHandle(handle), fTopLevel(std::make_unique<HostRecord>(handle))
{
    MakeLinux(*fTopLevel, handle, nullptr);
    // DeviceBlock reads through the handle, so a null one leaves only the top-level record.
    if (handle == nullptr)
        return;
    for (int32 i = 0; i < handle->parameter_count; i++) {
        const settings_parameter& parameter = handle->parameters[i];
        if (std::string_view(parameter.name) == kDeviceBlock)
            fBlocks.push_back(std::make_unique<DeviceBlock>(handle, parameter));
    }
}

const DeviceBlock* LinuxSettings::BlockFor(const DeviceIdentity& device) const
{
    // Blocks stand in the order of the settings, so the first that matches wins over later ones.
    for (const std::unique_ptr<DeviceBlock>& block : fBlocks) {
        if (block->Matches(device))
            return block.get();
    }
    return nullptr;
}

const HostRecord& LinuxSettings::RecordFor(const DeviceIdentity& device) const
{
    const DeviceBlock* block = BlockFor(device);
    return block != nullptr ? block->Record() : *fTopLevel;
}
