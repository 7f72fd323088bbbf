// The key tester in the window: started from the menu, it lights the keys that send what the
// window receives (by the applied profile, not by unapplied edits), counts the keys not yet come,
// shows a G key instead of performing it, opens no editor, and leaves the keyboard as it was and
// the keys' looks as they were when it ends.
#include <QKeyEvent>

#include "app/main_window_fixture.h"
#include "model/key_table.h"
#include "profiles/working_copy_edits.h"
#include "ui/color_static.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

constexpr std::size_t kKeyA = 0x01E;
constexpr model::KeyCode kKeyB = 0x030;

class MainWindowKeyTester : public MainWindowInProcess {
protected:
    void ToggleFromTheMenu(CTavrinDlg& window)
    {
        for (QAction* action : window.WindowMenu().actions())
            if (action->data().toInt() == kCommandKeyTester) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no key tester in the window's menu";
    }
    // A key stroke as the desktop delivers it to the window's focused control.
    static void Stroke(CTavrinDlg& window, quint32 xkb, int qtKey)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, xkb, 0, 0, QString());
            QApplication::sendEvent(target, &event);
        }
    }
    static int ButtonOf(model::KeyCode code)
    {
        for (const model::KeyButton& button : model::KeyButtonsInOrder())
            if (button.code == code)
                return button.controlId;
        return 0;
    }
    ui::CPngButton& Button(CTavrinDlg& window, int controlId)
    {
        ui::CPngButton* button = window.Skin()->Keyboard().ButtonWithId(controlId);
        EXPECT_NE(button, nullptr);
        return *button;
    }
};

TEST_F(MainWindowKeyTester, AKeyLightsTheKeysThatSendItAndTheSweepLeavesEverythingAsItWas)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // Applied: A sends B, G1 types A. Then an edit not applied: B sends A.
    profiles::StoreAssignment(app_.Working(), 0, kKeyA, model::KIND_KEY, 0, kKeyB, std::nullopt);
    profiles::StoreAssignment(app_.Working(), 0, model::GRecord(0, 0), model::KIND_KEY, 0, kKeyA, std::nullopt);
    window.SetSettingsModified(true);
    window.Apply();
    profiles::StoreAssignment(app_.Working(), 0, kKeyB, model::KIND_KEY, 0, kKeyA, std::nullopt);
    window.SetSettingsModified(true);
    const std::string keyboard = Dump();
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(PumpUntil([&] { return window.isActiveWindow(); }));

    const int buttonA = ButtonOf(static_cast<model::KeyCode>(kKeyA));
    const int buttonB = ButtonOf(kKeyB);
    ToggleFromTheMenu(window);
    KeyTesterPanel* tester = window.KeyTester();
    ASSERT_NE(tester, nullptr);
    EXPECT_FALSE(window.Skin()->Lighting().title->isVisible()) << "the tester takes the lighting panel's place";
    EXPECT_EQ(tester->Tester().Untested(), model::kKeyButtonCount + model::kGKeyCount);
    EXPECT_FALSE(Button(window, buttonA).Checked());
    EXPECT_EQ(Button(window, buttonA).FrameColour(), kUntestedFrame);
    EXPECT_EQ(tester->LastText().toStdString(), app_.Texts().Text("IDS_KEY_TESTER_WAITING"));

    // B (evdev 48) comes from the B key and from A, which sends it on the keyboard.
    Stroke(window, 48 + 8, Qt::Key_B);
    EXPECT_EQ(tester->Tester().Untested(), model::kKeyButtonCount + model::kGKeyCount - 2);
    for (const int id : {buttonA, buttonB}) {
        EXPECT_TRUE(Button(window, id).Checked()) << id;
        EXPECT_EQ(Button(window, id).FrameColour(), kTestedFrame) << id;
    }
    EXPECT_NE(tester->LastText().toStdString().find(app_.Texts().Text("IDS_KEY_PROMPT_SINGLE")), std::string::npos)
        << "A's assignment is named: " << tester->LastText().toStdString();
    EXPECT_EQ(tester->UntestedText().toStdString(),
        model::FormatNumber(app_.Texts().Text("IDS_KEY_TESTER_UNTESTED"), 111).value());

    // A itself: no key of the applied profile sends it alone (B's edit is not on the keyboard).
    Stroke(window, 30 + 8, Qt::Key_A);
    EXPECT_EQ(tester->Tester().Untested(), 111u);
    EXPECT_FALSE(Button(window, buttonA).Checked()) << "the last press lit nothing";
    EXPECT_EQ(Button(window, buttonA).FrameColour(), kTestedFrame) << "but A has come";
    EXPECT_NE(tester->LastText().toStdString().find(app_.Texts().Text("IDS_KEY_TESTER_NOT_ALONE")), std::string::npos);

    // G1 is shown, not performed; a click on a key opens no editor.
    emulator_.Control("gkey 1");
    ASSERT_TRUE(PumpUntil([&] { return tester->Tester().Tested(*model::GButtonId(0)); }));
    EXPECT_TRUE(gKeyInput_->Sent().empty());
    window.KeyButtonClicked(buttonB);
    EXPECT_EQ(window.KeyEditor(), nullptr);

    ToggleFromTheMenu(window);
    EXPECT_EQ(window.KeyTester(), nullptr);
    EXPECT_TRUE(window.Skin()->Lighting().title->isVisible());
    EXPECT_TRUE(Button(window, buttonA).Checked()) << "the assigned look is back";
    EXPECT_FALSE(Button(window, buttonA).FrameColourEnabled());
    EXPECT_TRUE(window.SettingsModified()) << "the unapplied edit waits still";
    EXPECT_EQ(Dump(), keyboard);

    // Keys pressed now are the window's again, and hiding the window ends a tester left running.
    emulator_.Control("gkey 1");
    EXPECT_TRUE(PumpUntil([&] { return !gKeyInput_->Sent().empty(); }));
    ToggleFromTheMenu(window);
    ASSERT_NE(window.KeyTester(), nullptr);
    window.Skin()->Buttons().cancel->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.KeyTester(), nullptr);
}

}  // namespace
}  // namespace tavrin::app
