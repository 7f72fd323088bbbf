/*
 * Turns UTF-16 text into a list of key presses and releases for a virtual keyboard. PlanText reads
 * the text one code point at a time through CodePointAt and treats CR and CR LF as one newline. It
 * asks the layout which key gives each character and surrounds that key with the Shift and
 * third-level presses it needs. A character with no key, or one that needs a third level the
 * layout cannot reach, is counted in skipped instead.
 */
#include "model/text_input_plan.h"

#include <optional>

namespace tavrin::model {
namespace {

constexpr std::uint16_t kLeftShift = 42;

// The code point at `at`, and how many units it takes; a lone surrogate is no character.
std::optional<char32_t> CodePointAt(std::u16string_view text, std::size_t& at)
{
    const char16_t unit = text[at++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // A high surrogate followed by a low one is one character: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. A lone or reversed surrogate uses up only its own unit.
    if (unit <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF) {
        const char16_t low = text[at++];
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    return std::nullopt;
}

}  // namespace

InputPlan PlanText(std::u16string_view text, const platform::TypingLayout& layout)
{
    using Type = InputStep::Type;
    InputPlan plan;
    // Each typed character needs at least a press and a release, so two steps per unit covers
    // plain text.
    plan.steps.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size();) {
        std::optional<char32_t> character = CodePointAt(text, at);
        if (character == U'\r') {
            // The LF is used up here, so CR LF makes one Enter, not two.
            if (at < text.size() && text[at] == u'\n')
                ++at;
            character = U'\n';
        }
        const std::optional<platform::TypedKey> key = character ? layout.KeyFor(*character) : std::nullopt;
        if (!key || (key->levelThree && !layout.LevelThreeKey())) {
            ++plan.skipped;
            continue;
        }
        // Modifiers are released in the reverse order they were pressed, so the key is always
        // pressed inside both of them.
        if (key->shift)
            plan.steps.push_back({Type::Press, kLeftShift});
        if (key->levelThree)
            plan.steps.push_back({Type::Press, layout.LevelThreeKey()});
        plan.steps.push_back({Type::Press, key->key});
        plan.steps.push_back({Type::Release, key->key});
        if (key->levelThree)
            plan.steps.push_back({Type::Release, layout.LevelThreeKey()});
        if (key->shift)
            plan.steps.push_back({Type::Release, kLeftShift});
    }
    return plan;
}

}  // namespace tavrin::model
