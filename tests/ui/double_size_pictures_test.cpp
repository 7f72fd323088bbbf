// The skinned widgets on screens of a higher pixel ratio: they draw the skin's twice-size pictures,
// read only when such a screen asks for them, and fall back to the picture itself when the
// twice-size one is missing, unreadable or of the wrong size.
#include <QPainter>
#include <fstream>
#include <gtest/gtest.h>

#include "skin_files.h"
#include "ui/double_size_name.h"
#include "ui/picture_static.h"
#include "ui/png_button.h"
#include "ui/skin_picture.h"

namespace tavrin::ui {
namespace {

using testing::PatternPicture;
using testing::TemporaryFolder;
using testing::WritePicture;

TEST(DoubleSizeName, SitsBesideThePictureUnderQtsName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"main_bg.jpg", "main_bg@2x.jpg"},
        {"/usr/lib/tavrin/Skins/12.bmp", "/usr/lib/tavrin/Skins/12@2x.bmp"},
        {"skins.v2/face", "skins.v2/face@2x"},  // the folder's dot is not the name's
        {"a.b.bmp", "a.b@2x.bmp"},
        {"Skins/.bmp", "Skins/.bmp@2x"},
        {"", "@2x"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(DoubleSizeName(path), expected) << path;
}

// A 100 × 60 picture and its 200 × 120 drawing, each with a pattern of its own.
class DoubleSizePicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WritePicture(skin_, "face.bmp", single_);
        WritePicture(skin_, "face@2x.bmp", double_);
    }

    SkinPicture Load() const { return SkinPicture::Load(skin_.File("face.bmp")); }

    // What `widget` draws on a device of `ratio`, in device pixels.
    static QImage Rendered(QWidget& widget, qreal ratio)
    {
        QImage image(widget.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        widget.render(&image);
        image.setDevicePixelRatio(1);
        return image;
    }

    TemporaryFolder skin_;
    QImage single_ = PatternPicture(100, 60, 1);
    QImage double_ = PatternPicture(200, 120, 2);
};

TEST_F(DoubleSizePicturesTest, AButtonDrawsItsPieceOfTheTwiceSizePictureAtRatioTwo)
{
    const SkinPicture picture = Load();
    CPngButton button;
    button.setGeometry(30, 20, 24, 16);
    button.SetSkin(30, 20, picture, picture, picture, picture, picture, false);
    EXPECT_EQ(Rendered(button, 2), double_.copy(60, 40, 48, 32)) << "every device pixel from the sharp picture";
    EXPECT_EQ(Rendered(button, 1), single_.copy(30, 20, 24, 16));
    EXPECT_EQ(picture.ForRatio(1.5).devicePixelRatio(), 2) << "fractional scales draw it too";
}

TEST_F(DoubleSizePicturesTest, APictureControlDrawsTheTwiceSizePictureAtItsOwnSize)
{
    PictureStatic control;
    control.resize(100, 60);
    control.SetPicture(Load());
    EXPECT_EQ(control.Picture().Size(), QSize(100, 60)) << "in the window's pixels";
    EXPECT_EQ(Rendered(control, 2), double_);
    EXPECT_EQ(Rendered(control, 1), single_);
}

TEST_F(DoubleSizePicturesTest, NothingIsReadAtRatioOneAndEachReadIsKeptByTheCopies)
{
    const SkinPicture picture = Load();
    const SkinPicture copy = picture;
    EXPECT_EQ(picture.ForRatio(1).cacheKey(), picture.Picture().cacheKey());
    // Written after the picture was drawn at ratio 1: what ratio 2 then shows was read only then.
    const QImage later = PatternPicture(200, 120, 3);
    WritePicture(skin_, "face@2x.bmp", later);
    EXPECT_EQ(picture.ForRatio(2).toImage().convertToFormat(QImage::Format_RGB32), later);
    std::filesystem::remove(skin_.File("face@2x.bmp"));
    EXPECT_EQ(copy.ForRatio(2).cacheKey(), picture.ForRatio(2).cacheKey()) << "read once, shared";
}

TEST_F(DoubleSizePicturesTest, WithoutAUsableTwiceSizePictureThePictureItselfIsDrawn)
{
    const auto damaged = [this] { std::ofstream(skin_.File("face@2x.bmp"), std::ios::binary) << "BM not a picture"; };
    const auto wrongSize = [this] { WritePicture(skin_, "face@2x.bmp", PatternPicture(150, 90, 2)); };
    const auto missing = [this] { std::filesystem::remove(skin_.File("face@2x.bmp")); };
    const std::pair<const char*, std::function<void()>> cases[]
        = {{"missing", missing}, {"damaged", damaged}, {"wrong size", wrongSize}};
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        spoil();
        const SkinPicture picture = Load();
        ASSERT_FALSE(picture.IsNull());
        EXPECT_EQ(picture.ForRatio(2).cacheKey(), picture.Picture().cacheKey());
        PictureStatic control;
        control.resize(100, 60);
        control.SetPicture(picture);
        EXPECT_EQ(Rendered(control, 2).scaled(100, 60), single_) << "enlarged, in the same place";
    }
    // A picture given in memory has no twice-size drawing at all.
    const SkinPicture inMemory(QPixmap::fromImage(single_));
    EXPECT_EQ(inMemory.ForRatio(2).cacheKey(), inMemory.Picture().cacheKey());
}

}  // namespace
}  // namespace tavrin::ui
