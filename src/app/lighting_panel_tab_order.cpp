// The lighting panel's Tab order: its controls in the order a person reads them where the skin
// placed them.
#include <vector>

#include "app/lighting_panel.h"
#include "ui/main_window_skin.h"
#include "ui/picture_static.h"
#include "ui/png_button.h"
#include "ui/skin_color_button.h"
#include "ui/skin_slider.h"
#include "ui/reading_order.h"

namespace tavrin::app {

void LightingPanel::OrderTabs()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    QWidget* const controls[] = {l.openSwitch, l.effects, l.brightness, l.speed, l.firstDirection, l.secondDirection,
        l.hx.colour, l.hx.colourfulSwitch, l.fy.colour, l.fy.colourfulSwitch, l.fixedColours[0], l.fixedColours[1],
        l.fixedColours[2], l.fixedColours[3], l.paintColour, l.baseColour, l.paintBrush, l.baseBrush, l.userLayouts,
        l.ambient, l.ambientColour, l.reportRates[0], l.reportRates[1], l.reportRates[2], l.reportRates[3]};
    // Those that Tab reaches, each where the skin placed it (hidden ones too: which are shown
    // changes with the effect, and Tab passes over the hidden).
    std::vector<QWidget*> reached;
    std::vector<ui::SkinRect> places;
    for (QWidget* control : controls)
        if (control && (control->focusPolicy() & Qt::TabFocus)) {
            reached.push_back(control);
            const QRect place = control->geometry();
            places.push_back({place.x(), place.y(), place.width(), place.height()});
        }
    const std::vector<std::size_t> order = ui::ReadingOrder(places);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(reached[order[i - 1]], reached[order[i]]);
}

}  // namespace tavrin::app
