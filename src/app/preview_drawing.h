// Drawing a lighting frame on the keyboard picture: each lit button's frame colour, or its normal
// look. A button repaints only when what it shows changes, and all of them in one repaint of a
// layer over them while the preview runs.
#pragma once

#include <array>
#include <cstddef>

#include "lighting/key_colours.h"
#include "lighting/lighting_preview.h"

namespace tavrin::ui {
class ButtonFaceLayer;
class CPngButton;
}  // namespace tavrin::ui

namespace tavrin::app {

inline constexpr int kPreviewTransparency = 50;

using LitButtonWidgets = std::array<ui::CPngButton*, lighting::kLitButtonCount>;  // null where none

// A layer that draws all the lit buttons in one repaint while the preview runs (shown by the
// caller), a child of their window; none when there are no buttons.
ui::ButtonFaceLayer* MakePreviewLayer(const LitButtonWidgets& buttons);

// `colours` and `slot` give the per-key colours a frame of effect 19 shows.
void DrawPreviewFrame(const LitButtonWidgets& buttons, const lighting::PreviewFrame& frame,
    const lighting::KeyColours& colours, std::size_t slot);

}  // namespace tavrin::app
