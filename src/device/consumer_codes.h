// The codes the keyboard sends on its own through the consumer interface, and what each asks of
// the program.
#pragma once

#include <cstdint>
#include <optional>

namespace tavrin::device {

enum class KeyboardEvent {
    None,             // not one of ours (0x1801–0x1804 included)
    GKeyBank,         // the bank key was pressed
    LightingChanged,  // lighting changed on the keyboard
    ProfileChanged,   // the profile was changed on the keyboard
    ReloadWanted,     // the keyboard asks for a full reload
    PlayOn,           // the play indicator went on
    PlayOff,          // and off
    GKey,             // a G key was pressed (GKeyPressOfCode says which)
};

// A G key's press: the key (0 for G1) and the bank whose code it sent.
struct GKeyPress {
    int gIndex = 0;
    int bank = 0;
    bool operator==(const GKeyPress&) const = default;
};

// G1-G9 send 0x0301-0x0309 in the first bank and 0x1301-0x1309 in the second.
constexpr std::optional<GKeyPress> GKeyPressOfCode(std::uint16_t code)
{
    for (int bank = 0; bank < 2; ++bank) {
        const int first = bank == 0 ? 0x0301 : 0x1301;
        if (code >= first && code < first + 9)
            return GKeyPress{code - first, bank};
    }
    return std::nullopt;
}

constexpr KeyboardEvent KeyboardEventOfCode(std::uint16_t code)
{
    switch (code) {
    case 0x02FF:
        return KeyboardEvent::GKeyBank;
    case 0x0401:
        return KeyboardEvent::LightingChanged;
    case 0x0402:
        return KeyboardEvent::ProfileChanged;
    case 0x0403:
        return KeyboardEvent::ReloadWanted;
    case 0x1811:
        return KeyboardEvent::PlayOn;
    case 0x1810:
        return KeyboardEvent::PlayOff;
    default:
        return GKeyPressOfCode(code) ? KeyboardEvent::GKey : KeyboardEvent::None;
    }
}

}  // namespace tavrin::device
