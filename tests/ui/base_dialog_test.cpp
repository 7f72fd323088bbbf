/*
 * Tests the skinned dialogs: CBaseDialog reads a layout file that names a background and a mask
 * picture in a skin folder, takes its size from the background and its shape from the mask, and
 * reports any picture it cannot load through a replaceable skin-failure handler. The fixture
 * installs a handler that collects those reports, writes a 120 × 80 patterned face and a mask, and
 * restores the previous handler after each test. Each test builds a dialog from a layout path and
 * the folder, applies the skin, then checks geometry, painting, dragging or the release of
 * pictures. SkinnedDialog children also keep a shared open count and call a help function on F1.
 */
#include "ui/base_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

#include "skin_files.h"
#include "ui/skin_failure.h"
#include "ui/skinned_dialog.h"

namespace tavrin::ui {
namespace {

using testing::PatternPicture;
using testing::SameShape;
using testing::SolidPicture;
using testing::TemporaryFolder;
using testing::WritePicture;
using testing::WriteText;

class BaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collecting the reasons lets the failure tests count the reports rather than end the run;
        // the handler it replaces is kept so TearDown can put it back.
        previous_ = SetSkinFailureHandler([this](std::string_view reason) { failures_.emplace_back(reason); });
        // White is outside the shape, so the black block from x 5 to 114 and y 10 to 69 is the
        // visible part: 115 − 5 = 110 wide and 70 − 10 = 60 high, the QRegion(5, 10, 110, 60) the
        // first test expects.
        QImage mask = SolidPicture(120, 80, Qt::white);
        for (int y = 10; y < 70; ++y)
            for (int x = 5; x < 115; ++x)
                mask.setPixel(x, y, qRgb(0, 0, 0));
        WritePicture(skin_, "face.bmp", PatternPicture(120, 80, 9));
        WritePicture(skin_, "shape.bmp", mask);
    }
    void TearDown() override { SetSkinFailureHandler(previous_); }

    std::string Folder() const { return skin_.Path().string() + "/"; }
    // Each call overwrites the same Window.ini, so a test sees only the layout it wrote last.
    std::string Layout(const std::string& text)
    {
        WriteText(skin_.File("Window.ini"), text);
        return skin_.File("Window.ini");
    }

    TemporaryFolder skin_;
    SkinFailureHandler previous_;
    std::vector<std::string> failures_;
};

TEST_F(BaseDialogTest, TakesTheBackgroundsSizeAndTheMasksShape)
{
    CBaseDialog dialog(nullptr, Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n"), Folder());
    dialog.move(40, 30);
    ASSERT_TRUE(dialog.ApplySkin());
    EXPECT_TRUE(failures_.empty());
    EXPECT_FALSE(dialog.ApplyingSkin());
    EXPECT_EQ(dialog.size(), QSize(120, 80));
    // The move comes before ApplySkin, so this checks that resizing to the background keeps the
    // top-left corner.
    EXPECT_EQ(dialog.pos(), QPoint(40, 30)) << "the top-left corner stays";
    EXPECT_TRUE(SameShape(dialog.WindowRegion(), QRegion(5, 10, 110, 60)));
    EXPECT_TRUE(SameShape(dialog.mask(), QRegion(5, 10, 110, 60)));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.Ini().Path(), skin_.File("Window.ini"));

    // The face is the background picture at (0, 0).
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, PatternPicture(120, 80, 9));
}

TEST_F(BaseDialogTest, WithoutAMaskTheBackgroundShapesTheWindow)
{
    WritePicture(skin_, "white.bmp", SolidPicture(50, 40, Qt::white));
    CBaseDialog dialog(nullptr, Layout("[SCREEN]\nMain=white.bmp\n"), Folder());
    ASSERT_TRUE(dialog.ApplySkin());
    // With no Mask entry the background shapes the window, and an all-white picture leaves no
    // visible pixel.
    EXPECT_TRUE(dialog.WindowRegion().isEmpty()) << "all white: nothing of the window is visible";
    EXPECT_FALSE(dialog.mask().intersects(dialog.rect()));
}

TEST_F(BaseDialogTest, AScreenPictureThatCannotBeLoadedEndsTheProgram)
{
    WriteText(skin_.File("cut.bmp"), "BM\x10\x20");
    const struct {
        const char* name;
        std::string layout;
    } cases[] = {
        {"no layout file", ""},
        {"no Main", "[SCREEN]\nMask=shape.bmp\n"},
        {"missing background", "[SCREEN]\nMain=none.bmp\nMask=shape.bmp\n"},
        {"missing mask", "[SCREEN]\nMain=face.bmp\nMask=none.bmp\n"},
        {"truncated background", "[SCREEN]\nMain=cut.bmp\nMask=shape.bmp\n"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        failures_.clear();
        // An empty layout stands for a path that is never written, the "no layout file" case.
        const std::string file = item.layout.empty() ? skin_.File("none.ini") : Layout(item.layout);
        CBaseDialog dialog(nullptr, file, Folder());
        EXPECT_FALSE(dialog.ApplySkin());
        // failures_ is cleared at the top of each case, so this counts the reports of that case
        // alone: exactly one.
        EXPECT_EQ(failures_.size(), 1u);
        EXPECT_FALSE(dialog.HasPictures());
        EXPECT_FALSE(dialog.ApplyingSkin());
        // Grabbing a dialog that holds no pictures must still paint without failing.
        dialog.grab();  // paints nothing, and does not fail
    }
}

TEST_F(BaseDialogTest, TheDefaultEndingNamesThePictureAndExitsAtOnceWithCodeZero)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary, since
    // the Qt application may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string layout = Layout("[SCREEN]\nMain=none.bmp\n");
    // A null handler restores the default ending; had ApplySkin returned, the block would print
    // "still running" and exit with code 3, failing the check for code 0 and the message, whose
    // dot is escaped for the regular expression.
    EXPECT_EXIT(
        {
            SetSkinFailureHandler(nullptr);
            CBaseDialog dialog(nullptr, layout, Folder());
            dialog.ApplySkin();
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "tavrin: the window picture \"none\\.bmp\" could not be loaded");
}

TEST_F(BaseDialogTest, DraggingTheSurfaceMovesTheWindow)
{
    CBaseDialog dialog(nullptr, Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n"), Folder());
    ASSERT_TRUE(dialog.ApplySkin());
    dialog.move(100, 100);
    dialog.show();
    const QPointF inside(20, 20);
    // Each event is given in the dialog's own coordinates, mapped back from the global point, as a
    // real mouse event would carry both.
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons held) {
        QMouseEvent event(type, dialog.mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    // (20, 20) lies inside the mask's visible block, which starts at (5, 10); dragging by (30, 15)
    // from (100, 100) should leave the window at (130, 115).
    const QPointF start = dialog.mapToGlobal(inside);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(30, 15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(30, 15), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(130, 115));
    // A move with no button held after the release must not drag the window.
    send(QEvent::MouseMove, start + QPointF(60, 60), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(130, 115)) << "released: the window stays";
}

TEST_F(BaseDialogTest, OkGivesThePicturesBack)
{
    CBaseDialog dialog(nullptr, Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n"), Folder());
    ASSERT_TRUE(dialog.ApplySkin());
    dialog.accept();
    EXPECT_FALSE(dialog.HasPictures());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A dialog opened over the main window, as the key editor and the profile dialog are.
class ChildDialog : public SkinnedDialog {
public:
    // The parent is always null here; the using declarations below make SkinnedDialog's protected
    // members callable from the tests.
    ChildDialog(const std::string& layout, const std::string& folder, int& openCount, std::function<void()> help)
        : SkinnedDialog(nullptr, layout, folder, openCount, std::move(help))
    {
    }
    using SkinnedDialog::AddSkinButton;
    using SkinnedDialog::AddSkinControl;
    using SkinnedDialog::ApplyDialogSkin;
    using SkinnedDialog::ReleaseDoubleSizeOnClose;
    // The F1 test clears this to make HelpAvailable refuse help.
    bool helpAvailable = true;

protected:
    bool HelpAvailable() const override { return helpAvailable; }
};

TEST_F(BaseDialogTest, AChildDialogIsLaidOutFromItsSkinFile)
{
    const std::string layout
        = Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n[BUTTONINFO]\nCONTROL_OK=10,20,30,15\nTITLE=40,5,60,12\n");
    SkinPictureSet pictures({"face.bmp", "shape.bmp"});
    const std::vector<SkinPicture>* loaded = pictures.Load(Folder());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), 2u);
    // A set that has loaded once hands back the same vector, even when asked for a folder that
    // does not exist.
    EXPECT_EQ(pictures.Load("/nowhere/"), loaded) << "loaded once for the run";
    SkinPictureSet incomplete({"face.bmp", "none.bmp"});
    EXPECT_EQ(incomplete.Load(Folder()), nullptr);

    int open = 0;
    ChildDialog dialog(layout, Folder(), open, {});
    // With false the call fails and reports the given name followed by "could not be loaded".
    EXPECT_FALSE(dialog.ApplyDialogSkin(false, "the dialog's pictures"));
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], "the dialog's pictures could not be loaded");
    ASSERT_TRUE(dialog.ApplyDialogSkin(true, "the dialog's pictures"));
    EXPECT_EQ(dialog.size(), QSize(120, 80));
    EXPECT_FALSE(dialog.styleSheet().isEmpty()) << "the plain controls' dark look";

    bool clicked = false;
    CPngButton* ok = dialog.AddSkinButton("CONTROL_OK", [&] { clicked = true; });
    EXPECT_EQ(ok->objectName(), "CONTROL_OK");
    EXPECT_EQ(ok->geometry(), QRect(10, 20, 30, 15));
    // The offset equals the button's place from the skin, so the button draws its own piece of the
    // background.
    EXPECT_EQ(ok->PictureOffset(), QPoint(10, 20));
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_TRUE(clicked);
    // A key missing from [BUTTONINFO] still yields a button, but a disabled one.
    EXPECT_FALSE(dialog.AddSkinButton("CONTROL_MISSING", {})->isEnabled()) << "a button the skin leaves out";
    QLabel* title = dialog.AddSkinControl("TITLE", new QLabel(&dialog));
    EXPECT_EQ(title->objectName(), "TITLE");
    EXPECT_EQ(title->geometry(), QRect(40, 5, 60, 12));
}

// The pictures a dialog keeps for the run keep only themselves while it is closed: the twice-size
// drawings that a screen of a higher ratio read go with the dialog, and come back when drawn again.
TEST_F(BaseDialogTest, AClosedChildDialogLetsItsTwiceSizePicturesGo)
{
    // Twice the face's 120 × 80, so ratio 2 reads this file.
    WritePicture(skin_, "face@2x.bmp", PatternPicture(240, 160, 4));
    SkinPictureSet pictures({"face.bmp"});
    const std::vector<SkinPicture>* loaded = pictures.Load(Folder());
    ASSERT_NE(loaded, nullptr);
    const SkinPicture& face = loaded->front();
    // The cache key identifies this one reading of the twice-size picture, so a new key after
    // closing shows that it was read again.
    const qint64 firstRead = face.ForRatio(2).cacheKey();
    ASSERT_EQ(face.ForRatio(2).devicePixelRatio(), 2);
    int open = 0;
    ChildDialog dialog(Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n"), Folder(), open, {});
    ASSERT_TRUE(dialog.ApplyDialogSkin(true, "pictures"));
    // Ties the set to this dialog so that closing it releases the set's twice-size pictures.
    dialog.ReleaseDoubleSizeOnClose(pictures);
    dialog.show();
    EXPECT_EQ(face.ForRatio(2).cacheKey(), firstRead) << "kept while open";
    dialog.reject();
    const qint64 readAgain = face.ForRatio(2).cacheKey();
    EXPECT_NE(readAgain, firstRead) << "let go when closed, read again when drawn";
    EXPECT_EQ(face.ForRatio(2).devicePixelRatio(), 2);
}

TEST_F(BaseDialogTest, AChildDialogCountsItselfOpenAndOpensTheHelpOnF1)
{
    const std::string layout = Layout("[SCREEN]\nMain=face.bmp\nMask=shape.bmp\n");
    int open = 0;
    int helps = 0;
    {
        ChildDialog dialog(layout, Folder(), open, [&] { ++helps; });
        ASSERT_TRUE(dialog.ApplyDialogSkin(true, "pictures"));
        // Applying the skin does not count the dialog; showing it, hiding it and showing it again
        // leaves the count at one.
        EXPECT_EQ(open, 0) << "counted once shown";
        dialog.show();
        dialog.hide();
        dialog.show();
        EXPECT_EQ(open, 1);
        const auto pressF1 = [&] {
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &f1);
        };
        pressF1();
        EXPECT_EQ(helps, 1);
        dialog.helpAvailable = false;
        pressF1();
        EXPECT_EQ(helps, 1) << "not while the dialog says no";
        // Rejecting closes the dialog and takes it off the count; showing it again adds it back.
        dialog.reject();
        EXPECT_EQ(open, 0);
        dialog.show();
        EXPECT_EQ(open, 1) << "shown again";
    }
    // Leaving the block destroys the dialog while it is still shown, which must also bring the
    // count back to zero.
    EXPECT_EQ(open, 0) << "destroyed while shown";
}

}  // namespace
}  // namespace tavrin::ui
