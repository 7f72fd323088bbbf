// What the program sends through a virtual input device to do what a G key is assigned: Linux
// input event codes (the numbers of the kernel's input-event-codes.h, a stable interface) for the
// key codes of the key table, the media functions and the function keys.
#pragma once

#include <cstdint>
#include <optional>

#include "model/key_table.h"

namespace tavrin::model {

namespace linux_input {
inline constexpr std::uint16_t kLeftCtrl = 29;
inline constexpr std::uint16_t kButtonLeft = 0x110;
inline constexpr std::uint16_t kButtonRight = 0x111;
inline constexpr std::uint16_t kButtonMiddle = 0x112;
}  // namespace linux_input

// What a key code is to a virtual input device: a key or mouse button (pressed and released), or
// one step of the wheel.
struct LinuxInput {
    enum class Type : std::uint8_t { Key, WheelUp, WheelDown };
    Type type = Type::Key;
    std::uint16_t code = 0;  // a key or button code for Type::Key

    bool operator==(const LinuxInput&) const = default;
};

// The Linux input of a key code of the key table or of the mouse list; nothing for a code Linux
// has no key for (the function rows that only name codes met elsewhere, codes of no row).
// The key codes below 0x100 are the keyboard's set-1 scan codes, which Linux numbers alike for
// most keys; the others come from a table.
std::optional<LinuxInput> LinuxInputOfKeyCode(KeyCode code);

// The Linux key of media function n (0-17); nothing out of range.
std::optional<std::uint16_t> LinuxKeyOfMediaFunction(std::uint32_t n);

// Function key n (0-10: Open, New, Undo, Save, Copy, Cut, Paste, Find, Select All, Zoom Out,
// Zoom In) is the usual Ctrl combination: the key pressed with Ctrl; nothing out of range.
std::optional<std::uint16_t> LinuxKeyOfFunctionKey(std::uint32_t n);

}  // namespace tavrin::model
