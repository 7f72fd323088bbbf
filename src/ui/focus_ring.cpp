/*
 * Draws a rounded accent-coloured ring and decides, from a focus event's reason, whether a control
 * should show it.
 */
#include "ui/focus_ring.h"

#include <QFocusEvent>
#include <QPainter>

namespace tavrin::ui {
namespace {

const QColor kFocusRingColour(32, 178, 190);

}  // namespace

void DrawFocusRing(QPainter& painter, const QRect& area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFocusRingColour, 2));
    painter.setBrush(Qt::NoBrush);
    // Drawn 1 px inside the area so the 2 px pen, which is centred on its path, stays within the
    // area, with 4 px corner radii.
    painter.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 4, 4);
    painter.restore();
}

bool FocusRingShown(const QFocusEvent& event, bool shown)
{
    switch (event.reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    default:
        // Any other reason keeps whatever the control was showing before.
        return shown;
    }
}

}  // namespace tavrin::ui
