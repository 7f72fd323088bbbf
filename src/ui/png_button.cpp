/*
 * CPngButton draws its face by cutting the button-sized piece at offset_ out of one of its state
 * pictures, then layering a frame, text, a focus ring and an optional callback on top. The look
 * for each repaint comes from PlanButtonPaint, fed by State() and the picture shown last. The
 * setters only store values and repaint, some only when asked to. Hover is tracked through enter,
 * move and leave events. Hovering starts a single-shot timer whose timeout shows TipShown() as the
 * button's own tooltip, while Qt's tooltip events are swallowed.
 */
#include "ui/png_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "ui/fitting_label.h"
#include "ui/focus_ring.h"
#include "ui/skin_fonts.h"
#include "ui/skin_pictures.h"

namespace tavrin::ui {

namespace {

Qt::Alignment AlignmentOf(const TextPlacement& placement)
{
    // Each switch adds one flag, one horizontal and one vertical, giving Qt's drawText a complete
    // alignment.
    Qt::Alignment alignment;
    switch (placement.horizontal) {
    case HorizontalPlace::Left:
        alignment |= Qt::AlignLeft;
        break;
    case HorizontalPlace::Centre:
        alignment |= Qt::AlignHCenter;
        break;
    case HorizontalPlace::Right:
        alignment |= Qt::AlignRight;
        break;
    }
    switch (placement.vertical) {
    case VerticalPlace::Top:
        alignment |= Qt::AlignTop;
        break;
    case VerticalPlace::Middle:
        alignment |= Qt::AlignVCenter;
        break;
    case VerticalPlace::Bottom:
        alignment |= Qt::AlignBottom;
        break;
    }
    return alignment;
}

// A two-pixel frame along the inside of `area`, as four filled strips: a stroked rectangle goes
// through the path stroker, several times slower, and the preview draws a frame on every key.
void DrawFrame(QPainter& painter, const QRect& area, const QColor& colour)
{
    constexpr int kWidth = 2;
    // An area 4 pixels or less across would make the strips overlap or the sides zero or negative
    // in height, so it is filled solid. For example, a 4x10 area becomes one block.
    if (area.width() <= 2 * kWidth || area.height() <= 2 * kWidth) {
        painter.fillRect(area, colour);
        return;
    }
    painter.fillRect(area.left(), area.top(), area.width(), kWidth, colour);
    // bottom() is top + height - 1, so this starts on the last two rows. An area at top 0 with
    // height 10 has bottom 9 and a strip on rows 8–9.
    painter.fillRect(area.left(), area.bottom() - kWidth + 1, area.width(), kWidth, colour);
    // The sides leave out the rows of the top and bottom strips so the corners are not filled
    // twice: height 10 gives sides 6 high.
    const int sideHeight = area.height() - 2 * kWidth;
    painter.fillRect(area.left(), area.top() + kWidth, kWidth, sideHeight, colour);
    painter.fillRect(area.right() - kWidth + 1, area.top() + kWidth, kWidth, sideHeight, colour);
}

}  // namespace

CPngButton::CPngButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // Tracking delivers moves with no button held, so mouseMoveEvent can start hover too.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // StartHover starts this one-shot delay and leaveEvent stops it, so a tip appears only after
    // the mouse rests kTooltipDelayMs on the button.
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(kTooltipDelayMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, &CPngButton::ShowTooltip);
}

void CPngButton::SetSkin(int x, int y, const SkinPicture& normal, const SkinPicture& hover, const SkinPicture& pressed,
    const SkinPicture& disabled, const SkinPicture& checked, bool redraw)
{
    offset_ = {x, y};
    // The order follows the Picture enum (Normal, Hover, Pressed, Disabled, CheckedPicture), which
    // PictureOf indexes by.
    pictures_ = {normal, hover, pressed, disabled, checked};
    // A new skin starts with neither hover nor pressed kept from the old state.
    hover_ = false;
    setDown(false);
    if (redraw)
        update();
}

void CPngButton::SetPictureOffset(int x, int y, bool redraw)
{
    offset_ = {x, y};
    if (redraw)
        update();
}

void CPngButton::SetChecked(bool checked, bool redraw)
{
    checked_ = checked;
    if (redraw)
        update();
}

void CPngButton::SetFrameColour(std::uint32_t colour, int transparency, bool enabled)
{
    frameColour_ = colour;
    // For example, -5 is stored as 0 and 150 as 100.
    frameTransparency_ = std::clamp(transparency, 0, 100);
    frameEnabled_ = enabled;
    update();
}

void CPngButton::SetFrameOverLook(bool overLook)
{
    frameOverLook_ = overLook;
    update();
}

void CPngButton::SetAlternativePictures(
    bool enabled, int selector, const SkinPicture& first, const SkinPicture& second, bool redraw)
{
    alternative_ = enabled;
    selector_ = selector;
    alternatives_ = {first, second};
    if (redraw)
        update();
}

void CPngButton::SetTextStyle(bool show, int points, const QString& face, std::uint32_t normal, std::uint32_t hover,
    std::uint32_t pressed, std::uint32_t disabled, std::uint32_t spare, std::uint32_t format)
{
    showText_ = show;
    textPoints_ = points;
    textFace_ = face;
    // TextColourOf indexes this array by the role's numeric value, so this order must follow that
    // enum's.
    textColours_ = {normal, hover, pressed, disabled, spare};
    textFormat_ = format;
    update();
}

void CPngButton::SetTextMargins(int left, int top, int right, int bottom)
{
    textMargins_ = QMargins(left, top, right, bottom);
    update();
}

QFont CPngButton::TextFont() const
{
    // The platform's heavy weight for bold text; Qt caps it at its own heaviest.
    return SkinFontInPoints(textFace_, textPoints_, bold_ ? 956 : 400);
}

int CPngButton::TextFlags() const
{
    const TextPlacement placement = TextPlacementOf(textFormat_);
    return static_cast<int>(AlignmentOf(placement)) | (placement.wordBreak ? Qt::TextWordWrap : 0);
}

bool CPngButton::TextShortened() const
{
    // Turned text never counts as shortened, since DrawText then draws it whole without fitting.
    // The margins and flags are the ones DrawText uses, so this answer matches what is drawn.
    return showText_ && escapement_ == 0 && !text().isEmpty()
        && !TextFits(QFontMetrics(TextFont()), text(), rect().marginsRemoved(textMargins_), TextFlags());
}

QString CPngButton::TipShown() const
{
    // When the text is not shortened the tip is only the button's own. It is empty when inactive,
    // which keeps StartHover from arming the timer.
    if (!TextShortened())
        return tooltipActive_ ? tooltipText_ : QString();
    // With the text "Save all" shortened and the tip "Ctrl+S" active, this gives "Save
    // all\nCtrl+S". An inactive, empty or identical tip gives just the text.
    return tooltipActive_ && !tooltipText_.isEmpty() && tooltipText_ != text() ? text() + "\n" + tooltipText_ : text();
}

void CPngButton::SetTooltip(const QString& text, bool activate)
{
    tooltipText_ = text;
    tooltipActive_ = activate;
    // What a screen reader says of a button without words of its own (a key, an icon).
    setAccessibleDescription(text);
    // A button with its own text keeps it as its name; only a wordless one is named by its tip.
    if (QAbstractButton::text().isEmpty())
        setAccessibleName(text);
    // Deactivating cancels a pending tip and hides a visible one only if it shows this text,
    // leaving other widgets' tips alone.
    if (!activate) {
        tooltipTimer_.stop();
        if (QToolTip::isVisible() && QToolTip::text() == text)
            QToolTip::hideText();
    }
}

ButtonState CPngButton::State() const
{
    // Brace-initialised, so the order must follow ButtonState's members.
    return {isEnabled(), alternative_, selector_, isDown(), hover_, checked_};
}

const SkinPicture& CPngButton::PictureOf(PictureRole role) const
{
    switch (role) {
    case PictureRole::Hover:
        return pictures_[Hover];
    case PictureRole::Pressed:
        return pictures_[Pressed];
    case PictureRole::Disabled:
        return pictures_[Disabled];
    case PictureRole::Checked:
        return pictures_[CheckedPicture];
    case PictureRole::FirstAlternative:
        return alternatives_[0];
    case PictureRole::SecondAlternative:
        return alternatives_[1];
    // Normal and any role not listed fall through to the normal picture.
    case PictureRole::Normal:
        break;
    }
    return pictures_[Normal];
}

std::uint32_t CPngButton::TextColourOf(TextColourRole role) const
{
    return textColours_[static_cast<std::size_t>(role)];
}

void CPngButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFace(painter);
}

void CPngButton::PaintFace(QPainter& painter)
{
    // The planner sees a frame only when it does not go over the current look. Then the frame is
    // drawn whenever it is enabled, and the normal picture never counts as drawn under a frame.
    ButtonPaint plan = PlanButtonPaint(State(), frameEnabled_ && !frameOverLook_, lastPicture_);
    plan.frame = frameEnabled_;
    plan.normalDrawn = plan.normalDrawn && !frameEnabled_;
    // The piece of the chosen picture under the button; under a frame, the piece shown before
    // (unless the frame goes over the current look).
    DrawSkinPicture(painter, {0, 0}, PictureOf(plan.look.picture), QRect(offset_, size()));
    // Kept so that a later repaint under a frame can plan with the picture shown before.
    lastPicture_ = plan.look.picture;
    // The layers go frame, then text, then focus ring, and the callback runs last on the finished
    // face.
    if (plan.frame)
        DrawFrame(painter, rect(), ColourOfValue(frameColour_));
    if (showText_)
        DrawText(painter, plan.look.text);
    if (focusRing_ && hasFocus())
        DrawFocusRing(painter, rect());
    if (afterPaint_)
        afterPaint_(*this, plan.normalDrawn);
}

void CPngButton::DrawText(QPainter& painter, TextColourRole role)
{
    const QString label = text();
    if (label.isEmpty())
        return;
    // Font, pen and transform are put back, so nothing leaks into the focus ring, the callback or
    // a painter shared by a layer drawing many buttons.
    painter.save();
    painter.setFont(TextFont());
    painter.setPen(ColourOfValue(TextColourOf(role)));
    const QRect area = rect().marginsRemoved(textMargins_);
    if (escapement_ == 0) {
        const int flags = TextFlags();
        const QFontMetrics metrics(painter.font());
        if (TextFits(metrics, label, area, flags))
            painter.drawText(area, flags, label);
        else  // broken into lines already, the last one shortened
            painter.drawText(area, flags & ~Qt::TextWordWrap, FittedText(metrics, label, area, flags));
    } else {
        // Turned text is centred on the text area, whatever the format says, so that it stays on
        // the button at every angle.
        const QFontMetrics metrics(painter.font());
        // Measured as one line, with no wrapping, for the box centred on the origin below.
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        painter.translate(area.center());
        // Qt rotates clockwise for positive angles, so the negated tenths turn it
        // counter-clockwise. For example, escapement 900 gives -90°, text reading bottom to top.
        painter.rotate(-escapement_ / 10.0);
        painter.drawText(
            QRect(-size.width() / 2, -size.height() / 2, size.width(), size.height()), Qt::AlignCenter, label);
    }
    painter.restore();
}

void CPngButton::focusInEvent(QFocusEvent* event)
{
    // Decided from the event and the earlier value before the base handler runs, and then
    // repainted.
    focusRing_ = FocusRingShown(*event, focusRing_);
    QAbstractButton::focusInEvent(event);
    update();
}

void CPngButton::focusOutEvent(QFocusEvent* event)
{
    // The flag is kept, but paint also checks hasFocus(), so this repaint removes the ring.
    QAbstractButton::focusOutEvent(event);
    update();
}

bool CPngButton::event(QEvent* event)
{
    // The button shows its own tooltip, with its own delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void CPngButton::enterEvent(QEnterEvent* event)
{
    StartHover();
    QAbstractButton::enterEvent(event);
}

void CPngButton::mouseMoveEvent(QMouseEvent* event)
{
    // A move inside the button starts hover if no enter event did.
    if (!hover_ && rect().contains(event->position().toPoint()))
        StartHover();
    QAbstractButton::mouseMoveEvent(event);
}

void CPngButton::StartHover()
{
    // The guard keeps repeated enters and moves from restarting the timer and pushing the tip
    // further back.
    if (hover_)
        return;
    hover_ = true;
    update();
    // The timer runs only when there is a tip to show.
    if (!TipShown().isEmpty())
        tooltipTimer_.start();
}

void CPngButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    // Stopped so that a tip never appears after the mouse has left.
    tooltipTimer_.stop();
    update();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::ShowTooltip()
{
    // Checked again because the hover, the text or the tip's activation may have changed during
    // the delay.
    if (const QString tip = TipShown(); hover_ && !tip.isEmpty())
        QToolTip::showText(QCursor::pos(), tip, this);
}

void CPngButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click is a second press, not something else.
    mousePressEvent(event);
}

}  // namespace tavrin::ui
