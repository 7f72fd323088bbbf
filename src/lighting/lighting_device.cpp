/*
 * Sends lighting writes to the keyboard and reads its lighting back through DeviceCommands. Each
 * public function first holds the keyboard with a KeyboardBracket and gives kBusy when it cannot.
 * Device steps are wrapped by Bracketed in begin and end commands. Each function returns a
 * LightingFailure naming the first step the keyboard refused. ReadLighting reads the identity
 * block first, because its effect list decides whether per-key colours are read at all.
 */
#include "lighting/lighting_device.h"

#include <algorithm>

#include "device/device_identity.h"

namespace tavrin::lighting {
namespace {

using device::kDeviceOk;

// Runs `body` between begin and end; the end is sent whatever the body gave, and the first
// failure wins.
template<typename Body> LightingFailure Bracketed(device::DeviceCommands& commands, Body body)
{
    // When begin fails the body is not run and no end is sent.
    if (const int begin = commands.DeviceBegin(); begin != kDeviceOk)
        return {begin, "the begin command"};
    LightingFailure failure = body();
    const int end = commands.DeviceEnd();
    // An end failure is reported only when the body succeeded, so the body's own failure is never
    // hidden.
    if (!failure.Failed() && end != kDeviceOk)
        failure = {end, "the end command"};
    return failure;
}

LightingFailure SendWrites(device::DeviceCommands& commands, int profile, const std::vector<SettingsWrite>& writes)
{
    // Stops at the first refused write; the later fields are not sent.
    for (const SettingsWrite& write : writes) {
        const int result = commands.WriteSettings(write.bytes, FieldAddress(profile, write.field));
        if (result != kDeviceOk)
            return {result, "lighting field " + std::to_string(write.field)};
    }
    return {};
}

// What a sequence gives when the keyboard could not be had for it.
const LightingFailure kBusy{device::kDeviceBusy, "any request"};

}  // namespace

std::string LightingFailure::Describe() const
{
    // An empty text means the step list succeeded.
    if (!Failed())
        return {};
    return "The keyboard did not take " + step + " (" + device::DeviceResultText(code) + ")";
}

LightingFailure SendSequences(
    device::DeviceCommands& commands, int profile, const std::vector<WriteSequence>& sequences)
{
    device::KeyboardBracket keyboard(commands.Link().Owner());
    if (!keyboard.Held())
        return kBusy;
    for (const WriteSequence& sequence : sequences) {
        // Sequences run in order, each bracketed or not as it says, and the first failure ends the
        // call.
        const LightingFailure failure = sequence.bracketed
            ? Bracketed(commands, [&] { return SendWrites(commands, profile, sequence.writes); })
            : SendWrites(commands, profile, sequence.writes);
        if (failure.Failed())
            return failure;
    }
    return {};
}

LightingFailure SendPerKey(device::DeviceCommands& commands, int profile, const PerKeyOutcome& outcome)
{
    device::KeyboardBracket keyboard(commands.Link().Owner());
    if (!keyboard.Held())
        return kBusy;
    // All colour writes share one bracket; when any of them fails, the settings writes are not
    // tried.
    if (!outcome.colourWrites.empty()) {
        const LightingFailure failure = Bracketed(commands, [&]() -> LightingFailure {
            for (const ColourWrite& write : outcome.colourWrites) {
                const int result = commands.WriteKeyColours(write.bytes, write.firstLed, profile);
                if (result != kDeviceOk)
                    return {result, "the key colours from LED " + std::to_string(write.firstLed)};
            }
            return {};
        });
        if (failure.Failed())
            return failure;
    }
    if (outcome.settingsWrites.empty())
        return {};
    // The settings writes follow the colours as one bracketed sequence.
    return SendSequences(commands, profile, {{true, outcome.settingsWrites}});
}

// A read only: quitting abandons it between two requests (the bracket still ends).
LightingFailure ReadLighting(device::DeviceCommands& commands, bool withKeyColours, LightingSnapshot& snapshot)
{
    device::KeyboardBracket keyboard(commands.Link().Owner());
    if (!keyboard.Held())
        return kBusy;
    // The mode list is cleared before the identity read, so a failed read leaves no effect
    // offered.
    snapshot.modes.fill(0);
    std::array<std::uint8_t, device::kDeviceInfoSize> identity{};
    if (const int result = commands.ReadDeviceInfo(identity); result != kDeviceOk)
        return {result, "the identity block (the effects it offers)"};
    std::copy_n(identity.begin() + device::kDeviceInfoModesOffset, kModeListSize, snapshot.modes.begin());
    ModeTable table;
    table.Rebuild(snapshot.modes);
    // Colours are read only when asked for and when the keyboard offers the per-key effect.
    const bool readColours = withKeyColours && table.Offers(kPerKeyMode);

    return Bracketed(commands, [&]() -> LightingFailure {
        LightingFailure failure;
        std::array<std::uint8_t, device::kPayloadSize> reply{};
        if (readColours) {
            // A failed chunk breaks the chunk loop, and the slot loop's condition then stops.
            // Chunks already stored stay in the snapshot.
            for (std::size_t slot = 0; slot < kSlotCount && !failure.Failed(); ++slot)
                for (int chunk = 0; chunk < kChunksRead; ++chunk) {
                    // Checking ReadsAbandoned before each request turns quitting into a
                    // kDeviceAbsent failure of that step, and Bracketed still sends the end.
                    const int result = commands.Link().ReadsAbandoned()
                        ? device::kDeviceAbsent
                        : commands.ReadKeyColours(reply, kChunkBytes, chunk * kLedsPerChunk, static_cast<int>(slot));
                    if (result != kDeviceOk) {
                        failure = {result, "the key colours of slot " + std::to_string(slot)};
                        break;
                    }
                    snapshot.colours.StoreReadChunk(slot, chunk, std::span(reply).first(kChunkBytes));
                }
        }
        if (failure.Failed())
            return failure;
        for (std::size_t profile = 0; profile < device::kProfileCount; ++profile) {
            // Records lie back to back: profile p's record starts at p × kSettingsRecordSize, and
            // only that many bytes of each reply are kept.
            const auto address = static_cast<std::uint16_t>(profile * device::kSettingsRecordSize);
            const int result = commands.Link().ReadsAbandoned()
                ? device::kDeviceAbsent
                : commands.ReadSettings(reply, device::kPayloadSize, address);
            if (result != kDeviceOk)
                return {result, "lighting record " + std::to_string(profile + 1)};
            std::copy_n(reply.begin(), device::kSettingsRecordSize, snapshot.settings.begin() + address);
        }
        return failure;
    });
}

}  // namespace tavrin::lighting
