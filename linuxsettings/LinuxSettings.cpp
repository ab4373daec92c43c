#include "linuxsettings/LinuxSettings.h"

#include "linuxsettings/LinuxDefaults.h"
#include "settings/settings_query.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

namespace {

loaded_settings ViewOf(settings_parameter* parameters, int32 count)
{
    return {SETTINGS_MAGIC, count, parameters, nullptr};
}

// The value of the key alone.
void ReadNoValue(const LinuxKey& key, LinuxReading& reading, LinuxValue& value)
{
    reading.source = LinuxSource::NoValue;
    switch (key.kind) {
    case LinuxKeyKind::Boolean:
        value.flag = kBooleanIfNoValue;
        break;
    case LinuxKeyKind::Curve:
        reading.curve = {CurveFault::NoValue};
        value.curve = {};
        break;
    case LinuxKeyKind::Window:
        reading.window = WindowFault::NotANumber;
        value.window = 0;
        break;
    case LinuxKeyKind::Speed:
        break;
    }
}

// Reads the parameter's values into value; returns whether they read.
bool ReadValues(const LinuxKey& key, const settings_parameter& parameter, LinuxReading& reading,
                LinuxValue& value)
{
    const char* first = parameter.values[0];
    switch (key.kind) {
    case LinuxKeyKind::Speed:
        reading.fault = ReadWheelSpeed(first, &value.speed);
        return reading.fault == SpeedFault::None;
    case LinuxKeyKind::Boolean:
        if (const int word = settings_boolean_word(first); word >= 0) {
            value.flag = word != 0;
            return true;
        }
        return false;
    case LinuxKeyKind::Curve:
        reading.curve = ReadWheelCurve(parameter.values, parameter.value_count, &value.curve);
        return reading.curve.kind == CurveFault::None;
    case LinuxKeyKind::Window:
        reading.window = ReadDebounceWindow(first, &value.window);
        return reading.window == WindowFault::None;
    }
    return false;
}

// A Linux key as one level (the top level, or a block) gives it, into
// value.
LinuxReading ReadAt(const loaded_settings* level, const LinuxKey& key, LinuxValue& value)
{
    LinuxReading reading{&key};
    if (level == nullptr)
        return reading;
    switch (find_settings_parameter(level, key.name, &reading.parameter)) {
    case SETTINGS_KEY_ABSENT:
        return reading;
    case SETTINGS_NO_VALUE:
        ReadNoValue(key, reading, value);
        return reading;
    case SETTINGS_VALUE:
        break;
    }
    reading.source = ReadValues(key, *reading.parameter, reading, value) ? LinuxSource::Value
                                                                         : LinuxSource::NotRead;
    return reading;
}

// Whether the parameter is one of the level's own.
bool IsIn(const loaded_settings* level, const settings_parameter* parameter)
{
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

// Whether a level gives the key a value of its own: one that reads, or a
// boolean alone (true); a speed, a curve or a window alone reads as none.
bool GivesValue(const LinuxKey& key, const LinuxReading& reading)
{
    return reading.source == LinuxSource::Value ||
           (reading.source == LinuxSource::NoValue && key.kind == LinuxKeyKind::Boolean);
}

// The Linux keys of a record: the block's where it gives them in a value
// that reads, else the top level's, else the defaults; a top-level value
// that does not read is the default.
void ReadLinuxKeys(HostRecord& record, const loaded_settings* topLevel,
                   const loaded_settings* block)
{
    LinuxValue values[kLinuxKeyCount];
    for (int i = 0; i < kLinuxKeyCount; i++) {
        const LinuxKey& key = kLinuxKeys[i];
        values[i] = key.initial;
        LinuxReading reading = ReadAt(block, key, values[i]);
        if (!GivesValue(key, reading) && !key.blocksOnly) {
            values[i] = key.initial;
            reading = ReadAt(topLevel, key, values[i]);
        }
        record.keys[i] = reading;
    }
    // A block's wheel_speed is its speed on both axes, over a top-level
    // horizontal_wheel_speed.
    LinuxReading& horizontal = record.keys[kHorizontalWheelSpeed];
    const bool blockSetsSpeed = IsIn(block, record.keys[kWheelSpeed].parameter);
    if (!Given(horizontal) || (blockSetsSpeed && !IsIn(block, horizontal.parameter))) {
        horizontal = LinuxReading{&kLinuxKeys[kHorizontalWheelSpeed]};
        values[kHorizontalWheelSpeed].speed = values[kWheelSpeed].speed;
    }
    for (const LinuxKey& key : kLinuxKeys)
        key.fill(record, values[key.index]);
}

void MakeLinux(HostRecord& record, const loaded_settings* topLevel, const loaded_settings* block)
{
    record.detectionOff = ApplyLinuxDefaults(record.filter, record.readings);
    ReadLinuxKeys(record, topLevel, block);
}

} // namespace

DeviceBlock::DeviceBlock(const loaded_settings* topKeys, const settings_parameter& line)
    : fLine(&line)
{
    for (int32 i = 0; i < line.value_count; i++)
        fSelectors.push_back(ReadSelector(line.values[i]));
    fOwn = ViewOf(line.parameters, line.parameter_count);
    fMerged.assign(topKeys->parameters, topKeys->parameters + topKeys->parameter_count);
    // An add-on key whose value does not read leaves the key to the top
    // level: its parameter is left out of the block's part.
    SettingsReadings own;
    {
        Spindrel alone(&fOwn, &own);
    }
    for (int32 i = 0; i < line.parameter_count; i++) {
        const settings_parameter* parameter = &line.parameters[i];
        const bool unread = std::any_of(own.begin(), own.end(), [parameter](const KeyReading& r) {
            return r.parameter == parameter && r.source == ValueSource::NotConverted;
        });
        if (!unread)
            fMerged.push_back(*parameter);
    }
    fView = ViewOf(fMerged.data(), static_cast<int32>(fMerged.size()));
    fRecord = std::make_unique<HostRecord>(&fView);
    fRecord->inBlock = true;
    MakeLinux(*fRecord, topKeys, &fOwn);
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
    if (handle == nullptr)
        return;
    // The top level's keys, without its blocks, once for every block: no
    // add-on key is named device, and a block's reading grows with the keys
    // alone, however many blocks the file has.
    std::copy_if(handle->parameters, handle->parameters + handle->parameter_count,
                 std::back_inserter(fTopKeys), [](const settings_parameter& parameter) {
                     return std::string_view(parameter.name) != kDeviceBlock;
                 });
    fTopKeysView = ViewOf(fTopKeys.data(), static_cast<int32>(fTopKeys.size()));
    for (int32 i = 0; i < handle->parameter_count; i++) {
        const settings_parameter& parameter = handle->parameters[i];
        if (std::string_view(parameter.name) == kDeviceBlock)
            fBlocks.push_back(std::make_unique<DeviceBlock>(&fTopKeysView, parameter));
    }
}

const DeviceBlock* LinuxSettings::BlockFor(const DeviceIdentity& device) const
{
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
