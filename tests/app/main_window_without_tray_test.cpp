// The main window on a desktop that shows no tray: a start of the user's own always shows
// something, and closing the window says once where the program went or ends it, as the user
// chose and the settings remember; changes waiting for Apply are never lost by it.
#include <QApplication>

#include "app/main_window_fixture.h"
#include "profiles/closing_without_tray.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

class MainWindowWithoutTray : public MainWindowInProcess {
protected:
    MainWindowWithoutTray() { trayHost_ = false; }

    void CloseWithCancel(CTavrinDlg& window)
    {
        window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
        ASSERT_TRUE(window.isVisible());
        window.Skin()->Buttons().cancel->click();
        // The decision comes after the window has gone.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_FALSE(window.isVisible());
    }
    profiles::ClosingWithoutTray Remembered() { return profiles::RememberedClosingWithoutTray(app_.Settings()); }
};

TEST_F(MainWindowWithoutTray, KeepingItRunningIsAskedOnceAndRemembered)
{
    CTavrinDlg& window = OpenWithKeyboard();
    messages_.SetNextAnswer(model::Answer::No);  // do not end it when the window closes
    CloseWithCancel(window);
    ASSERT_EQ(messages_.asked.size(), 1u);
    const std::string& question = messages_.asked.front();
    for (const char* key : {"IDS_NO_TRAY_WHERE", "IDS_NO_TRAY_HOW_BACK", "IDS_NO_TRAY_QUESTION"}) {
        EXPECT_NE(app_.Texts().Text(key), model::kMissingText) << key;
        EXPECT_NE(question.find(app_.Texts().Text(key)), std::string::npos) << key;
    }
    EXPECT_EQ(Remembered(), profiles::ClosingWithoutTray::KeepRunning);
    EXPECT_FALSE(window.ClosedDown());

    CloseWithCancel(window);
    window.close();  // the window manager's close
    QApplication::processEvents();
    EXPECT_EQ(messages_.asked.size(), 1u) << "said once";
    EXPECT_FALSE(window.ClosedDown());
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    EXPECT_TRUE(window.isVisible()) << "a second start brings it back";
}

TEST_F(MainWindowWithoutTray, EndingWithTheWindowEndsTheProgramUnlessChangesWait)
{
    CTavrinDlg& window = OpenWithKeyboard();
    window.SetSettingsModified(true);
    messages_.SetNextAnswer(model::Answer::Yes);  // end it whenever the window closes
    CloseWithCancel(window);
    EXPECT_EQ(Remembered(), profiles::ClosingWithoutTray::End);
    EXPECT_FALSE(window.ClosedDown()) << "the changes that wait for Apply are not thrown away";
    ASSERT_EQ(messages_.notified.size(), 1u);
    EXPECT_EQ(messages_.notified.front(), app_.Texts().Text("IDS_NO_TRAY_KEPT_FOR_CHANGES"));

    window.SetSettingsModified(false);
    CloseWithCancel(window);
    EXPECT_EQ(messages_.asked.size(), 1u) << "the remembered answer is not asked again";
    EXPECT_TRUE(PumpUntil([&] { return window.ClosedDown(); }));
}

TEST_F(MainWindowWithoutTray, WithATrayClosingAsksNothing)
{
    trayHost_ = true;
    CTavrinDlg& window = OpenWithKeyboard();
    CloseWithCancel(window);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(Remembered(), profiles::ClosingWithoutTray::Ask);
}

TEST_F(MainWindowWithoutTray, AStartOfTheUsersOwnWithoutAKeyboardSaysSo)
{
    const auto window = OpenWindow({"--unplugged"}, false);
    EXPECT_TRUE(PumpUntil([&] { return messages_.notified.size() == 1; }));
    EXPECT_EQ(messages_.notified.front(), app_.Texts().Text("IDS_MAIN_DEVICE_PROMRT"));
    window->CloseDown();
}

TEST_F(MainWindowWithoutTray, AStartAtLoginStaysQuiet)
{
    const auto window = OpenWindow({"--unplugged"}, true);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(messages_.notified.empty());
    window->CloseDown();
}

}  // namespace
}  // namespace tavrin::app
