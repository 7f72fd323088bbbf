/*
 * A label that keeps its text and background colours as 32-bit values. It turns the text colour
 * into a palette colour and sets a pixel font height.
 */
#include "ui/color_static.h"

#include <algorithm>

#include "ui/skin_pictures.h"

namespace tavrin::ui {

ColorStatic::ColorStatic(QWidget* parent)
    : FittingLabel(parent)
{
    // No fill of its own, so the skin picture behind it shows through.
    setAutoFillBackground(false);
    // Puts the starting colour, 0, into the palette.
    SetTextColour(textColour_);
}

void ColorStatic::SetTextColour(std::uint32_t colour)
{
    textColour_ = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ColourOfValue(colour));
    setPalette(colours);
    update();
}

void ColorStatic::SetBackgroundColour(std::uint32_t colour)
{
    backgroundColour_ = colour;
    update();
}

void ColorStatic::SetFontHeight(int pixels)
{
    QFont changed = font();
    // Qt needs a positive pixel size, so zero or a negative height becomes 1.
    changed.setPixelSize(std::max(pixels, 1));
    setFont(changed);
    update();
}

}  // namespace tavrin::ui
