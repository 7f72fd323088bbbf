#include "ui/button_face_layer.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

#include "skin_files.h"
#include "ui/png_button.h"

namespace tavrin::ui {
namespace {

using testing::PatternPicture;

// Counts the repaints each watched widget gets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    std::map<QObject*, int> paints;
};

// Three keys in a row with a widget of another kind in the gap between the second and third,
// inside the rectangle the keys span but outside every key.
class ButtonFaceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(200, 80);
        for (int i = 0; i < 3; ++i) {
            auto* button = new CPngButton(&window_);
            const int x = 10 + i * 40 + (i == 2 ? 40 : 0);
            button->setGeometry(x, 20, 32, 32);
            button->SetSkin(x, 20, normal_, hover_, normal_, normal_, checked_);
            keys_.push_back(button);
        }
        other_ = new QWidget(&window_);
        other_->setGeometry(95, 25, 20, 20);
        other_->setAutoFillBackground(true);
        other_->setPalette(QPalette(Qt::magenta));
        layer_ = new ButtonFaceLayer(keys_, &window_);
        window_.show();
        settle();
    }

    QImage Shown() { return window_.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static void settle() { QApplication::processEvents(); }

    QPixmap normal_ = QPixmap::fromImage(PatternPicture(200, 80, 1));
    QPixmap hover_ = QPixmap::fromImage(PatternPicture(200, 80, 2));
    QPixmap checked_ = QPixmap::fromImage(PatternPicture(200, 80, 3));
    QWidget window_;
    std::vector<CPngButton*> keys_;
    QWidget* other_ = nullptr;
    ButtonFaceLayer* layer_ = nullptr;
};

TEST_F(ButtonFaceLayerTest, DrawsTheKeysExactlyAsTheyDrawThemselvesAndNothingBetweenThem)
{
    keys_[1]->SetChecked(true);
    keys_[2]->SetFrameColour(0x0000FF00, 50, true);
    settle();
    const QImage alone = Shown();
    layer_->Cover(true);
    settle();
    ASSERT_TRUE(layer_->isVisible());
    EXPECT_EQ(Shown(), alone) << "the keys, their states and frames, and the widget in the gap";

    // A key hidden meanwhile is left uncovered at the next cover, where the window shows through.
    keys_[0]->hide();
    layer_->Cover(false);
    settle();
    const QImage withoutFirst = Shown();
    layer_->Cover(true);
    settle();
    EXPECT_EQ(Shown(), withoutFirst);
    layer_->Cover(false);
    EXPECT_FALSE(layer_->isVisible());
}

TEST_F(ButtonFaceLayerTest, ChangesToManyKeysCostOneRepaintOfTheLayer)
{
    layer_->Cover(true);
    settle();
    PaintCounter counter;
    for (CPngButton* key : keys_)
        key->installEventFilter(&counter);
    layer_->installEventFilter(&counter);
    for (CPngButton* key : keys_)
        key->SetFrameColour(0x000000FF, 50, true);
    settle();
    EXPECT_EQ(counter.paints[layer_], 1);
    for (CPngButton* key : keys_)
        EXPECT_EQ(counter.paints[key], 0) << "a key repainted itself under the layer";
    const QImage shown = Shown();
    for (CPngButton* key : keys_)
        EXPECT_EQ(QColor(shown.pixel(key->x() + 1, key->y() + 1)), QColor(Qt::red)) << "its frame";

    // Once uncovered, the keys draw themselves again, frames and all.
    layer_->Cover(false);
    settle();
    EXPECT_EQ(Shown(), shown);
}

TEST_F(ButtonFaceLayerTest, ClicksAndHoverReachTheKeysUnderIt)
{
    layer_->Cover(true);
    settle();
    int clicks = 0;
    QObject::connect(keys_[1], &QAbstractButton::clicked, [&] { ++clicks; });
    const QPoint onKey = keys_[1]->geometry().center();
    QTest::mouseMove(window_.windowHandle(), onKey);
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, onKey);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(keys_[1]->Hovered());
    settle();
    // What the key shows on hover is what the layer draws.
    EXPECT_EQ(Shown().pixel(onKey), hover_.toImage().pixel(onKey));
}

}  // namespace
}  // namespace tavrin::ui
