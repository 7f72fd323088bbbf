/*
 * Makes the single layer that repaints all lit buttons together, and paints one preview frame onto
 * the buttons. A button is touched only when its shown colour or the on/off state of its frame
 * colour would change.
 */
#include "app/preview_drawing.h"

#include <vector>

#include "ui/button_face_layer.h"
#include "ui/png_button.h"

namespace tavrin::app {

ui::ButtonFaceLayer* MakePreviewLayer(const LitButtonWidgets& buttons)
{
    std::vector<ui::CPngButton*> present;
    for (ui::CPngButton* button : buttons)
        if (button)
            present.push_back(button);
    // When every slot is null there is no window to parent the layer to, so nothing is made.
    if (present.empty())
        return nullptr;
    QWidget* window = present.front()->parentWidget();
    return new ui::ButtonFaceLayer(std::move(present), window);
}

void DrawPreviewFrame(const LitButtonWidgets& buttons, const lighting::PreviewFrame& frame,
    const lighting::KeyColours& colours, std::size_t slot)
{
    const auto& lit = lighting::LitButtons();
    for (std::size_t place = 0; place < buttons.size(); ++place) {
        ui::CPngButton* button = buttons[place];
        if (!button)
            continue;
        std::optional<lighting::Colour> colour = frame.colours[place];
        // For per-key frames, the frame's own colour is replaced by the colour kept for this
        // button's LED in the given slot, which may also be empty.
        if (frame.perKey)
            colour = colours.ColourAt(slot, lit[place].led);
        if (!colour) {
            if (button->FrameColourEnabled())
                button->SetFrameColour(0, kPreviewTransparency, false);
        } else if (!button->FrameColourEnabled() || button->FrameColour() != *colour) {
            button->SetFrameColour(*colour, kPreviewTransparency, true);
        }
    }
}

}  // namespace tavrin::app
