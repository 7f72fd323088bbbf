/*
 * A slider drawn as one picture per position, where the current value picks the picture shown. A
 * left press, drag and release map the cursor's x to a position as a slider drag. A focus ring is
 * drawn when FocusRingShown allows it.
 */
#include "ui/skin_slider.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/focus_ring.h"

namespace tavrin::ui {

CSkinSlider::CSkinSlider(QWidget* parent)
    : QAbstractSlider(parent)
{
    // Values 0 to kPositions - 1 double as indices into pictures_.
    setRange(0, kPositions - 1);
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { update(); });
}

void CSkinSlider::SetPictures(std::vector<SkinPicture> pictures)
{
    pictures_ = std::move(pictures);
    update();
}

const SkinPicture& CSkinSlider::CurrentPicture() const
{
    static const SkinPicture none;
    const auto position = static_cast<std::size_t>(value());
    // A position with no picture draws nothing, so a short list leaves the higher positions blank.
    return position < pictures_.size() ? pictures_[position] : none;
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSkinPicture(painter, {0, 0}, CurrentPicture());
    if (focusRing_ && hasFocus())
        DrawFocusRing(painter, rect());
}

void CSkinSlider::focusInEvent(QFocusEvent* event)
{
    focusRing_ = FocusRingShown(*event, focusRing_);
    QAbstractSlider::focusInEvent(event);
    update();
}

void CSkinSlider::focusOutEvent(QFocusEvent* event)
{
    QAbstractSlider::focusOutEvent(event);
    update();
}

int CSkinSlider::PositionAt(int x) const
{
    // A width of 0 or 1 would divide by zero below.
    if (width() <= 1)
        return minimum();
    const int span = maximum() - minimum();
    const int clamped = std::clamp(x, 0, width() - 1);
    // Rounded to the nearest position. With width 101 and span 10, x = 55 gives (550 + 50) / 100 =
    // 6 and x = 54 gives 5. Clamping keeps a drag outside the slider at its ends.
    return minimum() + (clamped * span + (width() - 1) / 2) / (width() - 1);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Set down first, so the position changes count as a drag (sliderMoved) until release.
    setSliderDown(true);
    setSliderPosition(PositionAt(event->position().toPoint().x()));
    event->accept();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (isSliderDown())
        setSliderPosition(PositionAt(event->position().toPoint().x()));
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isSliderDown()) {
        // The final position is taken before release, so the value is where the button went up.
        setSliderPosition(PositionAt(event->position().toPoint().x()));
        setSliderDown(false);
    }
}

}  // namespace tavrin::ui
