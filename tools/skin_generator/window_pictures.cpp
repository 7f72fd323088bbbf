/*
 * Renders one window picture at a scale. The background paints first, then each button the filter
 * accepts, in layout order, so later buttons cover earlier ones.
 */
#include "window_pictures.h"

#include "skin_painter.h"

namespace tavrin::skin {

QImage RenderWindow(const WindowLayout& layout, const BackgroundPainter& background, State state,
    const ButtonFilter& include, int scale)
{
    return DrawScaled(layout.size, scale, colours::kWindow, [&](QPainter& painter) {
        background(painter);
        for (const ImageButton& button : layout.buttons)
            if (!include || include(button))
                DrawImageButton(painter, button, state, layout.size.width());
    });
}

}  // namespace tavrin::skin
