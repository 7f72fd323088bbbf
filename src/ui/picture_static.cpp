/*
 * A widget that paints a single skin picture and emits Clicked on a left-button press and release
 * inside it, or on Space when SetKeyboardClickable gave it focus. A focus ring is drawn while it
 * has focus and the ring flag is set; that flag is recomputed on each focus-in from the event and
 * its previous value.
 */
#include "ui/picture_static.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/focus_ring.h"

namespace tavrin::ui {

PictureStatic::PictureStatic(QWidget* parent)
    : QWidget(parent)
{
}

void PictureStatic::SetPicture(const SkinPicture& picture)
{
    picture_ = picture;
    update();
}

void PictureStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSkinPicture(painter, {0, 0}, picture_);
    if (focusRing_ && hasFocus())
        DrawFocusRing(painter, rect());
}

void PictureStatic::SetKeyboardClickable(bool clickable)
{
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void PictureStatic::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding Space gives one click; other keys go to the base class.
    if (focusPolicy() != Qt::NoFocus && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        emit Clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureStatic::focusInEvent(QFocusEvent* event)
{
    focusRing_ = FocusRingShown(*event, focusRing_);
    QWidget::focusInEvent(event);
    update();
}

void PictureStatic::focusOutEvent(QFocusEvent* event)
{
    // The ring flag is kept, but painting checks hasFocus, so the ring disappears.
    QWidget::focusOutEvent(event);
    update();
}

void PictureStatic::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureStatic::mouseReleaseEvent(QMouseEvent* event)
{
    // Needs both press and release to be left-button and the release inside the widget; `pressed_`
    // is cleared on every release.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit Clicked();
}

}  // namespace tavrin::ui
