// Typing a text through a virtual keyboard: each character as the keys of the desktop's layout
// that give it. A character the layout has no key for is left out and counted, never typed as
// something else.
#pragma once

#include <string_view>

#include "model/key_input_plan.h"
#include "platform/typing_layout.h"

namespace tavrin::model {

// Every character of `text` (UTF-16; a lone surrogate counts as one character the layout lacks):
// Shift and the third level's key pressed as it needs, its key pressed and released, then the
// modifiers released. CR LF and a lone CR are one Enter. `skipped` counts what could not be typed.
InputPlan PlanText(std::u16string_view text, const platform::TypingLayout& layout);

}  // namespace tavrin::model
