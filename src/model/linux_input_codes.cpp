#include "model/linux_input_codes.h"

#include <array>
#include <utility>

#include "model/assignable_functions.h"

namespace tavrin::model {
namespace {

// Key codes whose Linux key is not their own number: the set-1 codes that Linux numbers apart and
// the extended (E0) keys.
// clang-format off
constexpr std::pair<KeyCode, std::uint16_t> kOtherKeys[] = {
    {0x045, 119},  // Pause (Linux's 69 is Num Lock)
    {0x054, 99},   // Sys Req: Linux's Print Screen key
    {0x070, 93},   // ROMA: Katakana/Hiragana
    {0x071, 123},  // KL: Hanja
    {0x072, 122},  // KR: Hangeul
    {0x073, 89},   // K56: Ro
    {0x079, 92},   // CHG: Henkan
    {0x07B, 94},   // N-CHG: Muhenkan
    {0x07D, 124},  // K14: Yen
    {0x07E, 121},  // K107: keypad comma
    {0x110, 165},  // Prev Track
    {0x119, 163},  // Next Track
    {0x11C, 96},   // Num Enter
    {0x11D, 97},   // Right Ctrl
    {0x120, 113},  // Mute
    {0x121, 140},  // Calc
    {0x122, 164},  // Play/Pause
    {0x124, 166},  // Stop Play
    {0x12E, 114},  // V-
    {0x130, 115},  // V+
    {0x132, 172},  // WWW Home
    {0x135, 98},   // Num /
    {0x136, 54},   // Right Shift
    {0x137, 99},   // Print Screen
    {0x138, 100},  // Right Alt
    {0x145, 69},   // Num Lock
    {0x146, 119},  // Break: Pause, as Ctrl+Pause is
    {0x147, 102},  // Home
    {0x148, 103},  // Up
    {0x149, 104},  // Page Up
    {0x14B, 105},  // Left
    {0x14D, 106},  // Right
    {0x14F, 107},  // End
    {0x150, 108},  // Down
    {0x151, 109},  // Page Down
    {0x152, 110},  // Insert
    {0x153, 111},  // Delete
    {0x15B, 125},  // Win
    {0x15C, 126},  // Right Win
    {0x15D, 127},  // App
    {0x165, 217},  // WWW Search
    {0x166, 156},  // WWW Favorite
    {0x167, 173},  // WWW Refresh
    {0x168, 128},  // WWW Stop
    {0x169, 159},  // WWW Forward
    {0x16A, 158},  // WWW Back
    {0x16B, 157},  // My PC
    {0x16C, 155},  // Mail
    {0x16D, 226},  // Media Player
    {kMouseLeft, linux_input::kButtonLeft},
    {kMouseRight, linux_input::kButtonRight},
    {kMouseMiddle, linux_input::kButtonMiddle},
};

// The function key list's keys, each pressed with Ctrl: O, N, Z, S, C, X, V, F, A, minus, equals.
constexpr std::array<std::uint16_t, kFunctionKeyCount> kFunctionKeys = {24, 49, 44, 31, 46, 45, 47, 33, 30, 12, 13};
// clang-format on

}  // namespace

std::optional<LinuxInput> LinuxInputOfKeyCode(KeyCode code)
{
    if (code == kWheelUp)
        return LinuxInput{LinuxInput::Type::WheelUp, 0};
    if (code == kWheelDown)
        return LinuxInput{LinuxInput::Type::WheelDown, 0};
    for (const auto& [known, linuxKey] : kOtherKeys)
        if (known == code)
            return LinuxInput{LinuxInput::Type::Key, linuxKey};
    // Escape to F12 (0x01-0x58) as Linux numbers them; only keys the key table has.
    const KeyRow& row = KeyTableRow(IndexFromCode(code));
    if (code >= 0x001 && code <= 0x058 && row.listPosition != kEmptyListPosition
        && row.listPosition < kFirstFunctionRow)
        return LinuxInput{LinuxInput::Type::Key, code};
    return std::nullopt;
}

std::optional<std::uint16_t> LinuxKeyOfMediaFunction(std::uint32_t n)
{
    const std::optional<MediaFunctionEntry> entry
        = n < kMediaFunctionCount ? MediaFunction(static_cast<int>(n)) : std::nullopt;
    const std::optional<LinuxInput> input = entry ? LinuxInputOfKeyCode(entry->code) : std::nullopt;
    return input ? std::optional<std::uint16_t>(input->code) : std::nullopt;
}

std::optional<std::uint16_t> LinuxKeyOfFunctionKey(std::uint32_t n)
{
    if (n >= kFunctionKeys.size())
        return std::nullopt;
    return kFunctionKeys[n];
}

}  // namespace tavrin::model
