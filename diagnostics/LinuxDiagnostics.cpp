/*
 * Checks what the Linux host reads in a settings file and words the warnings. CheckLinuxSettings
 * runs it all: the top-level keys first, then each device block alone, then the blocks against one
 * another in CheckReach. CheckLinuxKeys serves both levels; it lets the last parameter of a name
 * count, asks ValueFault what is wrong with its value, and has the text end with what runs in its
 * place. ValueFault and CurveFaultText only build text and point at the word at fault.
 * CheckWrittenBlock goes back to the file's bytes, because the tree does not show whether a brace
 * was written.
 */
#include "diagnostics/LinuxDiagnostics.h"

#include "diagnostics/FileWords.h"
#include "settings/settings_query.h"
#include "text/SafeText.h"
#include "text/TextSlips.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

std::string DefaultText(const LinuxKey& key)
{
    return LinuxValueText(key, key.initial);
}

// Why a speed's text does not read: "has more than 4 places after the
// point".
std::string SpeedFaultText(SpeedFault fault)
{
    switch (fault) {
    case SpeedFault::None:
        break;
    case SpeedFault::NotANumber:
        return "is not a speed";
    case SpeedFault::TooManyPlaces:
        return "has more than " + std::to_string(kMaxSpeedPlaces) +
               " places after the point (a fraction is exact)";
    case SpeedFault::ZeroDenominator:
        return "divides by 0";
    case SpeedFault::DenominatorTooLarge:
        return "has a denominator above " + std::to_string(kMaxSpeedDenominator);
    case SpeedFault::OutOfRange:
        return "is out of range";
    }
    return "reads";
}

std::string WindowForms()
{
    return "off, or whole milliseconds from " + std::to_string(kShortestDebounce) + " to " +
           std::to_string(kLongestDebounce);
}

// For points written as numbers apart, "8 1 20 2".
std::string PairsNote(const settings_parameter& parameter)
{
    // One colon anywhere means the points were not written apart, so no note is added. For "8 1
    // 20" the note speaks of numbers apart, and an odd number of them, 3.
    for (int32 i = 0; i < parameter.value_count; i++) {
        if (std::strchr(parameter.values[i], ':') != nullptr)
            return "";
    }
    std::string note = " (the values are numbers apart";
    if (parameter.value_count % 2 != 0)
        note += ", and an odd number of them, " + std::to_string(parameter.value_count);
    return note + ": write each point as SPEED:GAIN)";
}

// What is wrong with a curve; "" when it reads. *at is the value at fault.
std::string CurveFaultText(const settings_parameter& parameter, const char** at)
{
    WheelCurve curve;
    const CurveFault fault = ReadWheelCurve(parameter.values, parameter.value_count, &curve);
    // at is left alone when the curve reads, so the caller's own place stands.
    if (fault.kind == CurveFault::None)
        return "";
    // Every fault is taken to name a value, so a parameter without values must not come here:
    // ValueFault answers that case before it asks. The index starts at 0, so index 1 is told as
    // "point 2".
    const char* value = parameter.values[fault.index];
    *at = value;
    const std::string point = "point " + std::to_string(fault.index + 1) + ", " + Quoted(value);
    switch (fault.kind) {
    case CurveFault::None:
    case CurveFault::NoValue:
        break;
    case CurveFault::NotAPoint:
        // A single value without a colon, such as "onn", may be a switch's word mistyped as well
        // as a point, so the text offers both forms and no point number.
        if (parameter.value_count == 1 && std::strchr(value, ':') == nullptr)
            return Quoted(value) + " is neither a switch's word (" + BooleanWords() +
                   ") nor points SPEED:GAIN, as 8:1 20:2";
        return point + ", is not SPEED:GAIN, one word, as 8:1" + PairsNote(parameter);
    case CurveFault::BadSpeed:
        // A speed takes no fraction: the places are simply too many.
        return point + ": its speed " +
               (fault.speed == SpeedFault::TooManyPlaces
                    ? "has more than " + std::to_string(kMaxSpeedPlaces) + " places after the point"
                    : SpeedFaultText(fault.speed)) +
               "; a speed is a decimal of notches a second, from 0 to " +
               WheelSpeedText(kFastestNotchRate);
    case CurveFault::BadGain:
        return point + ": its gain " + SpeedFaultText(fault.speed) + "; a gain is " +
               WheelSpeedForms();
    case CurveFault::NotAbove:
        return point + ": its speed is not above the speed of the point before it";
    case CurveFault::TooManyPoints:
        return "more than " + std::to_string(kMaxCurvePoints) + " points";
    case CurveFault::WordWithPoints:
        return point + ": on and off stand alone, not among points";
    }
    return "";
}

// What is wrong with the value that counts, told at *at and ended with
// stays; "" when it reads.
std::string ValueFault(const LinuxKey& key, const settings_parameter& parameter,
                       const std::string& stays, const char** at)
{
    if (parameter.value_count == 0) {
        switch (key.kind) {
        case LinuxKeyKind::Speed:
            return std::string(key.name) + " needs a value, " + WheelSpeedForms() + stays;
        case LinuxKeyKind::Curve:
            return std::string(key.name) + " needs a value, on, off or points SPEED:GAIN" + stays;
        case LinuxKeyKind::Window:
            return std::string(key.name) + " needs a value, " + WindowForms() + stays;
        // A Boolean key with no value is no fault: it leaves the switch and gets the empty text.
        case LinuxKeyKind::Boolean:
            break;
        }
        return "";
    }
    const char* value = parameter.values[0];
    if (key.kind == LinuxKeyKind::Curve) {
        // Only a curve can move at, to the point at fault; for the other kinds the place the
        // caller chose stays.
        const std::string fault = CurveFaultText(parameter, at);
        return fault.empty() ? "" : fault + stays;
    }
    if (key.kind == LinuxKeyKind::Window) {
        uint32 ms;
        return ReadDebounceWindow(value, &ms) != WindowFault::None
                   ? Quoted(value) + " is not a window: it is " + WindowForms() + stays +
                         WordNotes(value)
                   : "";
    }
    if (key.kind == LinuxKeyKind::Boolean) {
        return settings_boolean_word(value) < 0
                   ? Quoted(value) + " is not a boolean word (" + BooleanWords() + ")" + stays +
                         WordNotes(value)
                   : "";
    }
    WheelSpeed speed;
    const SpeedFault fault = ReadWheelSpeed(value, &speed);
    if (fault == SpeedFault::None)
        return "";
    return Quoted(value) + " " + SpeedFaultText(fault) + ": a speed is " + WheelSpeedForms() +
           stays + WordNotes(value);
}

// Whether the key reads only its first value: a curve of points reads
// every one.
bool TakesOneValue(const LinuxKey& key, const settings_parameter& parameter)
{
    // Reads values[0], so the caller has to know there is a value. A curve that starts with on or
    // off counts as a switch, which takes one value.
    return key.kind != LinuxKeyKind::Curve || std::strcmp(parameter.values[0], "on") == 0 ||
           std::strcmp(parameter.values[0], "off") == 0;
}

// The Linux keys given at one level: each as check tells the add-on's.
// block is the record of the block they are in, or null at the top level.
void CheckLinuxKeys(Collector& out, const settings_parameter* parameters, int32 count,
                    const HostRecord* block)
{
    const bool inBlock = block != nullptr;
    for (const LinuxKey& key : kLinuxKeys) {
        // Gathered in file order, which makes back() the last one given, the one that counts;
        // pop_back leaves the ones it overrides.
        std::vector<const settings_parameter*> given;
        for (int32 i = 0; i < count; i++) {
            if (std::strcmp(parameters[i].name, key.name) == 0)
                given.push_back(&parameters[i]);
        }
        if (given.empty())
            continue;
        if (key.blocksOnly && !inBlock) {
            for (const settings_parameter* one : given)
                out.Warn(one->name, std::string(key.name) +
                                        " is read only in a device block: here it has no effect");
            continue;
        }
        const settings_parameter& counted = *given.back();
        given.pop_back();
        CheckGivenAgain(out, counted, given);
        // The default place: the first value, or the name when there is no value to point at.
        const char* at = counted.value_count > 0 ? counted.values[0] : counted.name;
        // In a block the text shows what the block's record runs for the key; at the top level it
        // shows the key's initial value.
        const std::string stays =
            inBlock ? StaysText(Level::Block, key.name, LinuxValueText(key, key.of(*block)))
                    : StaysText(Level::TopLevel, key.name, DefaultText(key));
        const std::string fault = ValueFault(key, counted, stays, &at);
        if (!fault.empty())
            out.Warn(at, fault);
        // The count is tested first because TakesOneValue reads values[0]. Points of a curve are
        // all read, so "8:1 20:2" has no extra value.
        if (counted.value_count > 1 && TakesOneValue(key, counted)) {
            out.Warn(counted.values[1], std::string("extra values ignored: ") + key.name +
                                            " takes only its first value");
        }
        if (counted.parameter_count > 0) {
            out.Warn(counted.parameters[0].name,
                     "blocks do not nest: the block of " + std::string(key.name) + " is ignored");
        }
    }
}

// The columns of the line's indentation before offset, a tab to the next 8.
size_t IndentAt(std::string_view bytes, size_t offset)
{
    // Searching from offset - 1 keeps a line end at offset itself out of it. The count stops at
    // the first byte that is neither tab nor space, so a word in mid-line gives its line's
    // indentation; a tab and two spaces give 8 + 2 = 10.
    const size_t start = bytes.rfind('\n', offset == 0 ? 0 : offset - 1);
    size_t column = 0;
    for (size_t at = start == std::string_view::npos ? 0 : start + 1; at < offset; at++) {
        if (bytes[at] == '\t')
            column = (column / 8 + 1) * 8;
        else if (bytes[at] == ' ')
            column++;
        else
            break;
    }
    return column;
}

// A device line with no { } after it: the lines meant for it are top-level
// keys, which apply to every device.
void CheckWrittenBlock(Collector& out, const DeviceBlock& block)
{
    const settings_parameter& line = block.Line();
    // Children in the tree prove a block; an empty "{ }" leaves none, so the bytes are looked at
    // below.
    if (line.parameter_count > 0)
        return;
    const std::string_view bytes = out.Source().Bytes();
    const char* last = line.value_count > 0 ? line.values[line.value_count - 1] : line.name;
    // A quoted word's text begins after its quote.
    size_t at = out.Source().OffsetOf(last);
    // Stepping back onto the quote lets WordEnd see it open; started after it, WordEnd would take
    // the closing quote for an opening one and run on past the word.
    at -= at > 0 && bytes[at - 1] == '"';
    const size_t next = NextWord(bytes, WordEnd(bytes, at));
    if (next < bytes.size() && bytes[next] == '{')
        return;
    std::string message =
        "this device has no block: the lines after it are top-level keys, for every device";
    const size_t own = IndentAt(bytes, out.Source().OffsetOf(line.name));
    if (next < bytes.size() && IndentAt(bytes, next) > own)
        message += "; indenting them makes no block: put them between { and }";
    out.Warn(line.name, message);
}

void CheckSelectors(Collector& out, const DeviceBlock& block)
{
    const settings_parameter& line = block.Line();
    if (line.value_count == 0)
        out.Warn(line.name, "this device block names no device, so it applies to none (a device "
                            "is " +
                                std::string(kWaysToNameADevice) + ")");
    for (int32 i = 0; i < line.value_count; i++) {
        // Selectors run parallel to the line's values: selector i belongs to value i, which is
        // where its warning goes.
        const Selector& selector = block.Selectors()[static_cast<size_t>(i)];
        if (selector.form == SelectorForm::Bad)
            out.Warn(line.values[i], Quoted(selector.text) + " is no selector: " +
                                         SelectorFault(selector) + "; it matches no device");
    }
}

// The first block of each selector's cover key, of the blocks checked so
// far: what covers a later selector is found at once, however many blocks
// a file has.
using CoveringBlocks = std::unordered_map<std::string, const DeviceBlock*>;

// The earlier block that takes every device the block names, or null.
const DeviceBlock* EarlierTakesAll(const CoveringBlocks& earlier, const DeviceBlock& block)
{
    // A block is covered only if each good selector is, though not necessarily by the same block:
    // the result is the one that covers the first good selector, for the message to name.
    const DeviceBlock* first = nullptr;
    // Stays false when the block has no good selector; such a block is told by CheckSelectors, not
    // as one that earlier blocks cover.
    bool any = false;
    for (const Selector& selector : block.Selectors()) {
        if (selector.form == SelectorForm::Bad)
            continue;
        any = true;
        const DeviceBlock* covering = nullptr;
        // The names' addresses stand in for file order; std::less orders any two pointers, where a
        // plain < between unrelated ones is unspecified.
        for (const std::string& key : CoveredKeys(selector)) {
            const auto found = earlier.find(key);
            // The first in the file, of the blocks that cover it.
            if (found != earlier.end() &&
                (covering == nullptr ||
                 std::less<const char*>()(found->second->Line().name, covering->Line().name)))
                covering = found->second;
        }
        if (covering == nullptr)
            return nullptr;
        if (first == nullptr)
            first = covering;
    }
    return any ? first : nullptr;
}

void CheckReach(Collector& out, const LinuxSettings& host)
{
    CoveringBlocks earlier;
    size_t never = 0;
    const settings_parameter* firstUntold = nullptr;
    for (const std::unique_ptr<DeviceBlock>& block : host.Blocks()) {
        // Looked up before the block's own selectors go in, or a block could be found to cover
        // itself.
        if (const DeviceBlock* first = EarlierTakesAll(earlier, *block)) {
            // never counts on past the cap. With a cap of 3 and 5 such blocks, three are told one
            // by one, the fourth is kept as firstUntold, and the closing warning says 2 more.
            if (never++ < kMostBlocksTold) {
                out.Warn(block->Line().name,
                         "this block can never apply: an earlier block takes every device it "
                         "names (the block on line " +
                             std::to_string(out.LineOf(first->Line().name)) + ")");
            } else if (firstUntold == nullptr) {
                firstUntold = &block->Line();
            }
        }
        for (const Selector& selector : block->Selectors()) {
            // emplace leaves a key that is already there, so the map holds the first block of
            // each.
            if (selector.form != SelectorForm::Bad)
                earlier.emplace(CoverKey(selector), block.get());
        }
    }
    if (firstUntold != nullptr)
        out.Warn(firstUntold->name, std::to_string(never - kMostBlocksTold) +
                                        " more blocks, from this one on, can never apply: "
                                        "earlier blocks take every device they name");
}

void CheckBlockNames(Collector& out, const DeviceBlock& block,
                     const std::vector<std::string>& known)
{
    const settings_parameter& line = block.Line();
    for (int32 i = 0; i < line.parameter_count; i++) {
        const settings_parameter& child = line.parameters[i];
        if (std::strcmp(child.name, kDeviceBlock) == 0) {
            out.Warn(child.name, "blocks do not nest: this device block is ignored");
            continue;
        }
        if (FindSettingKey(child.name) != nullptr || FindLinuxKey(child.name) != nullptr)
            continue;
        out.Warn(child.name, UnknownKey(child.name, false, known, " in a device block"));
        // Blocks under keys in use are told by CheckReadings and CheckLinuxKeys; an unknown key
        // reaches neither.
        if (child.parameter_count > 0)
            out.Warn(child.parameters[0].name,
                     "blocks do not nest: the block of " + Quoted(child.name) + " is ignored");
    }
}

void CheckBlock(Collector& out, const LinuxSettings& host, size_t index,
                const std::vector<std::string>& known)
{
    const DeviceBlock& block = *host.Blocks()[index];
    CheckWrittenBlock(out, block);
    CheckSelectors(out, block);
    CheckBlockNames(out, block, known);
    // The add-on's keys of the block, read alone, as the top level's are;
    // told by what the block runs.
    SettingsReadings readings;
    // Built for its readings alone: the constructor fills them from the block's own keys. The
    // values shown come from the block's record, which is what runs.
    const Spindrel own(block.Own(), &readings);
    CheckReadings(out, block.Record().filter, readings, Level::Block);
    CheckLinuxKeys(out, block.Line().parameters, block.Line().parameter_count, &block.Record());
}

} // namespace

void CheckLinuxSettings(Collector& out, const LinuxSettings& host)
{
    const loaded_settings* handle = host.Handle();
    if (handle == nullptr)
        return;
    CheckLinuxKeys(out, handle->parameters, handle->parameter_count, nullptr);
    const std::vector<std::string> known = KnownKeys(true);
    for (size_t i = 0; i < host.Blocks().size(); i++)
        CheckBlock(out, host, i, known);
    CheckReach(out, host);
}

std::string LinuxKeyList()
{
    std::string list;
    // Puts " and " before the last name and ", " before the others after the first: three names
    // read "a, b and c".
    for (int i = 0; i < kLinuxKeyCount; i++)
        list += std::string(i == 0                    ? ""
                            : i + 1 == kLinuxKeyCount ? " and "
                                                      : ", ") +
                kLinuxKeys[i].name;
    return list;
}
