/*
 * Draws a parent's image buttons in one widget laid over them. Cover fits the layer's geometry and
 * mask to the buttons visible in the parent and raises it, and paintEvent has each button paint
 * its face through the layer's painter.
 */
#include "ui/button_face_layer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "ui/png_button.h"

namespace tavrin::ui {

ButtonFaceLayer::ButtonFaceLayer(std::vector<CPngButton*> buttons, QWidget* parent)
    : QWidget(parent)
{
    // Places are taken from geometry() in the parent's coordinates, so a null button or one with
    // another parent cannot be placed and is dropped.
    std::erase_if(buttons, [parent](const CPngButton* button) { return !button || button->parentWidget() != parent; });
    buttons_ = std::move(buttons);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It paints every pixel of its mask, so nothing under it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ButtonFaceLayer::Cover(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    std::vector<QRect> places;
    places.reserve(buttons_.size());
    // Visibility is judged against the parent, so this holds even before the window itself is
    // shown.
    for (const CPngButton* button : buttons_)
        if (button->isVisibleTo(parentWidget()))
            places.push_back(button->geometry());
    if (places.empty()) {
        hide();
        return;
    }
    // Geometry and mask change only when the places do. For buttons at (0,0,10,10) and
    // (20,0,10,10) the layer gets (0,0,30,10), and its mask leaves out x 10 to 19 so the gap keeps
    // showing what lies beneath.
    if (places != places_) {
        places_ = std::move(places);
        QRegion covered;
        for (const QRect& place : places_)
            covered += place;
        setGeometry(covered.boundingRect());
        setMask(covered.translated(-pos()));
    }
    if (isHidden()) {
        // Raised so it stays above the buttons it covers.
        raise();
        show();
    }
}

void ButtonFaceLayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Moved into the parent's coordinates so it can be compared with each button's geometry.
    const QRect dirty = event->rect().translated(pos());
    for (CPngButton* button : buttons_) {
        if (!button->isVisibleTo(parentWidget()) || !button->geometry().intersects(dirty))
            continue;
        painter.save();
        // Each face is painted in the button's own coordinates and clipped to its rect, so it
        // cannot spill onto a neighbour.
        painter.translate(button->pos() - pos());
        painter.setClipRect(button->rect());
        button->PaintFace(painter);
        painter.restore();
    }
}

}  // namespace tavrin::ui
