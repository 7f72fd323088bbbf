// The codes the keyboard sends on its own, and which of them are G keys of which bank.
#include "device/consumer_codes.h"

#include <gtest/gtest.h>

namespace tavrin::device {
namespace {

TEST(ConsumerCodes, EachCodeIsItsEvent)
{
    struct Case {
        std::uint16_t code;
        KeyboardEvent event;
        std::optional<GKeyPress> gKey;
    };
    const Case cases[] = {
        {0x02FF, KeyboardEvent::GKeyBank, std::nullopt}, {0x0401, KeyboardEvent::LightingChanged, std::nullopt},
        {0x0402, KeyboardEvent::ProfileChanged, std::nullopt}, {0x0403, KeyboardEvent::ReloadWanted, std::nullopt},
        {0x1811, KeyboardEvent::PlayOn, std::nullopt}, {0x1810, KeyboardEvent::PlayOff, std::nullopt},
        {0x0301, KeyboardEvent::GKey, GKeyPress{0, 0}}, {0x0309, KeyboardEvent::GKey, GKeyPress{8, 0}},
        {0x1301, KeyboardEvent::GKey, GKeyPress{0, 1}}, {0x1309, KeyboardEvent::GKey, GKeyPress{8, 1}},
        {0x0300, KeyboardEvent::None, std::nullopt}, {0x030A, KeyboardEvent::None, std::nullopt},
        {0x1300, KeyboardEvent::None, std::nullopt}, {0x130A, KeyboardEvent::None, std::nullopt},
        {0x1801, KeyboardEvent::None, std::nullopt},
        {0x00E2, KeyboardEvent::None, std::nullopt},  // Mute, as any media key sends it
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.code);
        EXPECT_EQ(KeyboardEventOfCode(item.code), item.event);
        EXPECT_EQ(GKeyPressOfCode(item.code), item.gKey);
    }
}

}  // namespace
}  // namespace tavrin::device
