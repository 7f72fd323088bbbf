/*
 * Tests of CPngButton, a button that paints the piece of a window-sized state picture lying under
 * it. SetUp puts a 24×16 button at 30,20 in a 100×60 window and gives it five patterned 100×60
 * state pictures with the same 30,20 offset, so it should show the rectangle (30,20,24,16) of
 * whichever picture its state picks. Shows compares the grabbed button with that piece pixel by
 * pixel, and the tests drive state, hover, frame mode, alternative pictures, text, clicks, tooltip
 * timer, paint hook, focus ring and accessibility through it.
 */
#include "ui/png_button.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "skin_files.h"

namespace tavrin::ui {
namespace {

using testing::PatternPicture;
using testing::SolidPicture;

// Five state pictures of a 100 × 60 window, each with a pattern of its own.
struct StatePictures {
    // A different pattern number per state, so a piece of the wrong picture fails the exact
    // comparison.
    QPixmap normal = QPixmap::fromImage(PatternPicture(100, 60, 1));
    QPixmap hover = QPixmap::fromImage(PatternPicture(100, 60, 2));
    QPixmap pressed = QPixmap::fromImage(PatternPicture(100, 60, 3));
    QPixmap disabled = QPixmap::fromImage(PatternPicture(100, 60, 4));
    QPixmap checked = QPixmap::fromImage(PatternPicture(100, 60, 5));
};

class PngButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(100, 60);
        button_ = new CPngButton(&window_);
        // The offset passed to SetSkin equals the position, so the button shows the picture
        // exactly as if it were drawn on the window behind it.
        button_->setGeometry(30, 20, 24, 16);
        button_->SetSkin(
            30, 20, pictures_.normal, pictures_.hover, pictures_.pressed, pictures_.disabled, pictures_.checked);
        window_.show();
    }

    // Whether the button shows exactly the piece of `picture` under it.
    ::testing::AssertionResult Shows(const QPixmap& picture, QPoint offset = {30, 20})
    {
        // Both images are converted to one format so that equality depends on the pixels alone.
        const QImage shown = button_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // With the default offset the piece is x 30–53, y 20–35 of the picture.
        const QImage piece
            = picture.toImage().copy(QRect(offset, button_->size())).convertToFormat(QImage::Format_RGB32);
        if (shown == piece)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the button shows another piece or picture";
    }

    QWidget window_;
    StatePictures pictures_;
    CPngButton* button_ = nullptr;
};

TEST_F(PngButtonTest, ShowsThePieceOfItsStatePictureAtItsOffset)
{
    EXPECT_TRUE(Shows(pictures_.normal));
    // Order of precedence shown here: checked over normal, pressed over checked, disabled over
    // both.
    button_->SetChecked(true);
    EXPECT_TRUE(Shows(pictures_.checked));
    button_->setDown(true);
    EXPECT_TRUE(Shows(pictures_.pressed));
    button_->setDown(false);
    button_->setEnabled(false);
    EXPECT_TRUE(Shows(pictures_.disabled)) << "disabled and checked";
    button_->setEnabled(true);
    button_->SetChecked(false);
    // The arrows move their piece without moving the button.
    button_->SetPictureOffset(60, 40);
    EXPECT_TRUE(Shows(pictures_.normal, {60, 40}));
}

TEST_F(PngButtonTest, HoverComesAndGoesWithTheMouse)
{
    // Local point (5,5) plus the button's origin (30,20) gives the window and screen point
    // (35,25).
    QEnterEvent enter(QPointF(5, 5), QPointF(35, 25), QPointF(35, 25));
    QApplication::sendEvent(button_, &enter);
    EXPECT_TRUE(button_->Hovered());
    EXPECT_TRUE(Shows(pictures_.hover));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button_, &leave);
    EXPECT_FALSE(button_->Hovered());
    EXPECT_TRUE(Shows(pictures_.normal));
}

TEST_F(PngButtonTest, FrameModeDrawsTheFrameOverThePictureShownLast)
{
    EXPECT_TRUE(Shows(pictures_.normal));
    // A transparency above 100 is clamped to 100. The low byte of the colour is red, as the frame
    // pixels show Qt::red.
    button_->SetFrameColour(0x000000FF, 150, true);
    EXPECT_EQ(button_->FrameTransparency(), 100);
    QEnterEvent enter(QPointF(5, 5), QPointF(35, 25), QPointF(35, 25));
    QApplication::sendEvent(button_, &enter);
    const QImage shown = button_->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red)) << "the frame";
    EXPECT_EQ(shown.pixelColor(button_->width() - 2, button_->height() - 2), QColor(Qt::red));
    // Button pixel (12,8) lies over picture pixel (42,28): the normal picture stays under the
    // frame although the mouse has entered.
    EXPECT_EQ(shown.pixel(12, 8), pictures_.normal.toImage().pixel(42, 28)) << "normal, not hover, under the frame";
    // With frame mode off, the pending hover state is drawn again.
    button_->SetFrameColour(0, 50, false);
    EXPECT_TRUE(Shows(pictures_.hover));
}

TEST_F(PngButtonTest, AlternativePicturesFollowTheSelector)
{
    const QPixmap first = QPixmap::fromImage(PatternPicture(100, 60, 6));
    const QPixmap second = QPixmap::fromImage(PatternPicture(100, 60, 7));
    // While enabled, the selector picks the first (0) or second (1) picture; when disabled the
    // state pictures come back.
    button_->SetAlternativePictures(true, 1, first, second);
    EXPECT_TRUE(Shows(second));
    button_->SetAlternativePictures(true, 0, first, second);
    EXPECT_TRUE(Shows(first));
    button_->SetAlternativePictures(false, 0, first, second);
    EXPECT_TRUE(Shows(pictures_.normal));
}

TEST_F(PngButtonTest, TextInItsStateColourWithinTheMargins)
{
    const QPixmap black = QPixmap::fromImage(SolidPicture(100, 60, Qt::black));
    // All-black pictures, so every green or grey pixel comes from the text.
    button_->SetSkin(30, 20, black, black, black, black, black);
    button_->setText("WWWW");
    // The first colour (green) is the normal text colour and the fourth (grey) the disabled one.
    button_->SetTextStyle(true, 8, "Tahoma", 0x0000FF00, 0x00FF0000, 0x000000FF, 0x00808080, 0, 0);
    const auto colourCount = [&](QRect area, QColor colour) {
        const QImage shown = button_->grab().toImage();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += shown.pixelColor(x, y) == colour;
        return count;
    };
    EXPECT_GT(colourCount(button_->rect(), Qt::green), 0) << "normal text colour";
    button_->setEnabled(false);
    EXPECT_EQ(colourCount(button_->rect(), Qt::green), 0);
    EXPECT_GT(colourCount(button_->rect(), QColor(0x80, 0x80, 0x80)), 0) << "disabled text colour";
    button_->setEnabled(true);
    // Left-aligned text pushed right by the margin leaves the left columns bare.
    button_->SetTextMargins(12, 0, 0, 0);
    EXPECT_EQ(colourCount(QRect(0, 0, 12, 16), Qt::green), 0);
    EXPECT_GT(colourCount(QRect(12, 0, 12, 16), Qt::green), 0);
    // Hidden text draws nothing even though a green colour is still given.
    button_->SetTextStyle(false, 8, "Tahoma", 0x0000FF00, 0, 0, 0);
    EXPECT_EQ(colourCount(button_->rect(), Qt::green), 0) << "text hidden";
}

// The double-click event counts as a press, so press, release, double click and release give two
// clicks.
TEST_F(PngButtonTest, ADoubleClickIsASecondPress)
{
    int clicks = 0;
    QObject::connect(button_, &QAbstractButton::clicked, [&] { ++clicks; });
    const QPointF at(5, 5);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, button_->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(button_, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_TRUE(button_->isDown());
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(clicks, 2);
}

// Entering starts a single-shot timer of kTooltipDelayMs; leaving stops it, and an inactive
// tooltip never starts it.
TEST_F(PngButtonTest, TooltipWaitsThreeHundredMilliseconds)
{
    button_->SetTooltip("Help", true);
    QEnterEvent enter(QPointF(5, 5), QPointF(35, 25), QPointF(35, 25));
    QApplication::sendEvent(button_, &enter);
    const QTimer* timer = &button_->TooltipTimer();
    EXPECT_EQ(timer->interval(), CPngButton::kTooltipDelayMs);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button_, &leave);
    EXPECT_FALSE(timer->isActive()) << "leaving cancels it";

    button_->SetTooltip("Help", false);
    QApplication::sendEvent(button_, &enter);
    EXPECT_FALSE(timer->isActive()) << "inactive";
}

// The hook is told after each paint whether the normal picture was the one drawn; checked draws
// another, so it gets false.
TEST_F(PngButtonTest, AfterPaintLearnsWhetherTheNormalPictureWasDrawn)
{
    std::vector<bool> calls;
    button_->SetAfterPaint([&](CPngButton&, bool normalDrawn) { calls.push_back(normalDrawn); });
    button_->grab();
    button_->SetChecked(true);
    button_->grab();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// Only keyboard focus draws the ring; focus from a click leaves the face unchanged.
TEST_F(PngButtonTest, AFocusFromTheKeyboardShowsARingAndAClicksDoesNot)
{
    QApplication::setActiveWindow(&window_);
    // Focus is cleared first so setFocus really changes focus with the reason under test.
    button_->clearFocus();  // the window's activation may have given it the focus already
    button_->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button_->hasFocus());
    EXPECT_FALSE(Shows(pictures_.normal)) << "a ring over the face";
    // Its corners stay the picture's: the ring is rounded and inside the button.
    EXPECT_EQ(button_->grab().toImage().pixel(0, 0), pictures_.normal.toImage().pixel(30, 20));
    button_->clearFocus();
    EXPECT_TRUE(Shows(pictures_.normal));
    button_->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(button_->hasFocus());
    EXPECT_TRUE(Shows(pictures_.normal)) << "a click's focus shows nothing";
}

// With no text the tooltip is the accessible name; with text, the text is the name and the tooltip
// the description.
TEST_F(PngButtonTest, AScreenReaderNamesTheButtonByItsTextElseItsTip)
{
    const auto name
        = [this] { return QAccessible::queryAccessibleInterface(button_)->text(QAccessible::Name).toStdString(); };
    button_->SetTooltip("Caps Lock - reassigned (key: Esc)", true);
    EXPECT_EQ(name(), "Caps Lock - reassigned (key: Esc)") << "a key has no words of its own";
    // Owned by window_, so it is destroyed with the fixture.
    CPngButton* apply = new CPngButton(&window_);
    apply->setText("Apply");
    apply->SetTooltip("Writes the changes to the keyboard", true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(apply)->text(QAccessible::Name).toStdString(), "Apply");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(apply)->text(QAccessible::Description).toStdString(),
        "Writes the changes to the keyboard");
}

}  // namespace
}  // namespace tavrin::ui
