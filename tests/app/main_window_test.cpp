// The main window built in the test's own process, over a keyboard context bound to the real
// library and a real emulator, with messages the test reads.
#include "app/main_window_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <fstream>

#include "app/about_dialog.h"
#include "model/key_record.h"
#include "profiles/profile_file.h"
#include "profiles/profile_menu.h"
#include "profiles/working_copy_edits.h"
#include "ui/color_static.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

TEST_F(MainWindowInProcess, AKeyboardThereAtStartUpOpensTheWindowOnce)
{
    const auto window = OpenWindow({}, false);
    EXPECT_TRUE(PumpUntil([&] { return window->isVisible(); })) << "the keyboard's arrival shows it";
    EXPECT_TRUE(window->ShownOnce());
    EXPECT_TRUE(messages_.notified.empty());
    window->hide();
    window->HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    EXPECT_TRUE(window->isVisible()) << "a later start's MSG_OPEN shows it again";
    window->CloseDown();
}

TEST_F(MainWindowInProcess, WithoutAKeyboardOpeningSaysSoThroughTheSeam)
{
    const auto window = OpenWindow({"--unplugged"}, true);
    window->HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(messages_.notified.size(), 1u);
    EXPECT_EQ(messages_.notified.front(), app_.Texts().Text("IDS_MAIN_DEVICE_PROMRT"));
    EXPECT_NE(messages_.notified.front(), model::kMissingText);
    window->HandleMessage(MSG_OPEN, MSG_OPEN_CHECK + 1, 0);
    EXPECT_EQ(messages_.notified.size(), 1u) << "a message without its check value is ignored";
    window->CloseDown();
}

// keyboardRefused_ is a fixture hook that the window calls to learn whether the keyboard refuses
// the user. This one counts its calls and always says yes, so the extra access line must be added.
TEST_F(MainWindowInProcess, AKeyboardThatRefusesTheUserAddsALineToTheMessage)
{
    // Counts the hook's calls, so the test can show that OpenWindow itself never asks.
    int asked = 0;
    keyboardRefused_ = [&] {
        ++asked;
        return true;
    };
    // The window opens with --unplugged and true, so nothing is shown at start. Only the MSG_OPEN
    // below builds the prompt, and that is the one point where the hook should be called.
    const auto window = OpenWindow({"--unplugged"}, true);
    EXPECT_EQ(asked, 0) << "asked only when the message is shown";
    window->HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(messages_.notified.size(), 1u);
    const std::string access = app_.Texts().Text("IDS_MAIN_DEVICE_ACCESS");
    EXPECT_NE(access, model::kMissingText);
    // The access line must name the diagnostic command the user is pointed to, not just be present
    // in the text table.
    EXPECT_NE(access.find("tavrinctl doctor"), std::string::npos);
    // The prompt must be the device prompt unchanged, then a newline, then the access line.
    // Appending to the prompt, rather than replacing it, is what this checks.
    EXPECT_EQ(messages_.notified.front(), app_.Texts().Text("IDS_MAIN_DEVICE_PROMRT") + "\n" + access)
        << "the usual text first and unchanged, then the line";
    window->CloseDown();
}

TEST_F(MainWindowInProcess, ALaterArrivalWithStartDoesNotOpenTheWindow)
{
    // The window is kept in the fixture's window_ instead of a local and is not closed down in the
    // test body.
    window_ = OpenWindow({"--unplugged"}, true);
    // The emulated keyboard arrives only after the window has started without one.
    emulator_.Control("plug");
    // This waits for both presence and the connected tray icon, so the arrival has been fully
    // handled before visibility is checked.
    ASSERT_TRUE(PumpUntil([&] { return Present() && window_->Tray()->Icon() == model::kConnectedIcon; }));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(messages_.notified.empty());
}

TEST_F(MainWindowInProcess, TheBankKeyWritesTheStatusAndTheGButtonsFollow)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // G1 of bank 1 is assigned, G1 of bank 0 is not.
    profiles::StoreAssignment(app_.Working(), 0, model::GRecord(0, 1), model::KIND_KEY, 0, 0x01E, std::nullopt);
    // gKeys[0] is the G1 button. Its checked state shows whether G1 is assigned in the bank on
    // display.
    ui::CPngButton* g1 = window.Skin()->Keyboard().gKeys[0];
    ui::CPngButton* bank = window.Skin()->Buttons().bankLock;
    // Bank 0 is on display before any bank press, and its G1 has no assignment, so the button
    // starts unchecked.
    EXPECT_FALSE(g1->Checked());

    // Each "bank" press toggles the bank. It is checked twice: first in the status that Dump()
    // reports, then in the buttons. The status strings are compared exactly as written.
    emulator_.Control("bank");
    EXPECT_TRUE(PumpUntil([&] { return Dump().find("\"bank_status\": \"0503\"") != std::string::npos; }));
    EXPECT_TRUE(PumpUntil([&] { return bank->Checked() && g1->Checked(); })) << "bank 1 shown";
    // A second press returns to bank 0, so both the bank lock and G1 must clear again.
    emulator_.Control("bank");
    EXPECT_TRUE(PumpUntil([&] { return Dump().find("\"bank_status\": \"0502\"") != std::string::npos; }));
    EXPECT_TRUE(PumpUntil([&] { return !bank->Checked() && !g1->Checked(); })) << "bank 0 again";
}

TEST_F(MainWindowInProcess, AProfileChangedOnTheKeyboardMarksItsButton)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // Profile buttons are indexed from 0. At most one should be checked, following the profile
    // active on the keyboard.
    const auto& profiles = window.Skin()->Buttons().profiles;
    EXPECT_TRUE(PumpUntil([&] { return profiles[0]->Checked(); })) << "the arrival marks the active profile";
    // The keyboard switches on its own, and the window must move the mark from button 0 to button
    // 2 without any click.
    emulator_.Control("profile 2");
    EXPECT_TRUE(PumpUntil([&] { return profiles[2]->Checked() && !profiles[0]->Checked(); }));
}

TEST_F(MainWindowInProcess, ThePlayIndicatorShowsThePlayIconAndThenTheRememberedOne)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // While play is on, the tray shows the playing icon. Turning play off must restore the icon
    // from before, here the connected one.
    emulator_.Control("play on");
    EXPECT_TRUE(PumpUntil([&] { return window.Tray()->Icon() == model::kPlayingIcon; }));
    emulator_.Control("play off");
    EXPECT_TRUE(PumpUntil([&] { return window.Tray()->Icon() == model::kConnectedIcon; }));
}

TEST_F(MainWindowInProcess, SwitchingWithUnappliedChangesAsksAndYesAppliesThemToTheOldProfile)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::size_t keyA = 0x1E;
    // The assignment goes only into the working copy. SetSettingsModified(true) then marks it as
    // waiting for Apply, which is what makes the profile switch ask first.
    profiles::StoreAssignment(app_.Working(), 0, keyA, model::KIND_KEY, 0, 0x030, std::nullopt);
    window.SetSettingsModified(true);
    messages_.SetNextAnswer(model::Answer::Yes);
    // The click asks exactly once. Yes applies the pending edit and switches, which also clears
    // the modified flag and moves the check mark.
    window.Skin()->Buttons().profiles[1]->click();
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_EQ(messages_.asked.front(), app_.Texts().Text("IDS_PROFILE_SELECT_PROMPT"));
    EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), 1);
    EXPECT_FALSE(window.SettingsModified());
    EXPECT_TRUE(window.Skin()->Buttons().profiles[1]->Checked());

    // What the keyboard holds now, read back into the working copy.
    window.HandleMessage(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK, 0);
    // The working copy is shared, so its lock is held while records are read.
    std::lock_guard lock(app_.Working().lock);
    // The reload copied the keyboard's state back into the working copy. The edit can survive that
    // only if Yes wrote it to the keyboard.
    EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_KEY) << "applied to profile 1 before the switch";
    EXPECT_EQ(app_.Working().Record(0, keyA).value, 0x030u);
}

TEST_F(MainWindowInProcess, SwitchingAndAnsweringNoReloadsTheWorkingFile)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::size_t keyA = 0x1E;
    profiles::StoreAssignment(app_.Working(), 0, keyA, model::KIND_KEY, 0, 0x030, std::nullopt);
    window.SetSettingsModified(true);
    window.Skin()->Buttons().profiles[2]->click();  // no answer given: No
    EXPECT_EQ(messages_.asked.size(), 1u);
    // The switch happens even when the edit is thrown away.
    EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), 2);
    EXPECT_FALSE(window.SettingsModified());
    // With nothing left to apply, the Apply button is disabled.
    EXPECT_FALSE(window.Skin()->Buttons().apply->isEnabled());
    std::lock_guard lock(app_.Working().lock);
    // No reloads the working file, so the stored assignment falls back to the default kind.
    EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_DEFAULT) << "the edit is gone";
}

TEST_F(MainWindowInProcess, EnterAndEscapeLeaveTheWindowOpenAndASecondAboutDoesNothing)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // The window is opened first, so that a key closing it would show up as a change in
    // visibility.
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    ASSERT_TRUE(window.isVisible());
    // Each key is sent to the OK button as a press and then a release. Between keys the event loop
    // runs, so any close the key queued has taken effect before the check.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.Skin()->Buttons().ok, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(window.Skin()->Buttons().ok, &release);
        QApplication::processEvents();
        EXPECT_TRUE(window.isVisible()) << key;
    }
    window.close();  // the window manager's close
    EXPECT_FALSE(window.isVisible()) << "hidden as Cancel hides it";
    // Closing only hides the window; the tray stays, so the program keeps running.
    EXPECT_FALSE(window.Tray() == nullptr);

    // CAboutDlg::Current() gives the about box that is open, if any. The second command must hand
    // back the same box instead of opening another.
    window.OnCommand(ui::kCommandAbout);
    CAboutDlg* about = CAboutDlg::Current();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Version().text().toStdString(), app_.Texts().Text("IDS_ABOUT_VERSION"));
    window.OnCommand(ui::kCommandAbout);
    EXPECT_EQ(CAboutDlg::Current(), about) << "one about box at a time";
    // Removal is reported through the event loop, so the box's closing is waited for, not checked
    // at once.
    emulator_.Control("unplug");
    EXPECT_TRUE(PumpUntil([] { return CAboutDlg::Current() == nullptr; })) << "the keyboard's removal closes it";
}

TEST_F(MainWindowInProcess, RestoringABadFileSaysWhyAndChangesNothing)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::string bad = home_.Path().string() + "/bad.tvn";
    // A file of zero bytes of a fixed size, written under the test's home folder, stands in for a
    // damaged profile file.
    std::ofstream(bad, std::ios::binary) << std::string(32832, '\0');
    // The state is dumped before the restore, so any change the failed restore made would show as
    // a difference.
    const std::string before = Dump();
    // The next file chooser is answered with the bad file's path, so the restore reads it without
    // a dialog.
    messages_.SetNextFileName(bad);
    window.OnCommand(kCommandRestore);
    // Two messages, in order: one naming the file and saying it is in the wrong format, then the
    // general import prompt.
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_NE(messages_.shown[0].find(bad), std::string::npos) << "the format message names the file";
    EXPECT_EQ(messages_.shown[1], app_.Texts().Text("IDS_MAIN_PROMPT_INPORT"));
    EXPECT_EQ(Dump(), before);
}

TEST_F(MainWindowInProcess, AQuickUnplugAndReplugEndsWithTheKeyboardPresent)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // Unplug and plug are sent back to back, with no pumping in between, so the removal and the
    // arrival overlap.
    emulator_.Control("unplug");
    emulator_.Control("plug");
    EXPECT_TRUE(PumpUntil([&] { return Present() && window.Tray()->Icon() == model::kConnectedIcon; }));
    // After the wait and one more pass of the event loop, any removal handling that arrives late
    // has had its chance. The keyboard must still count as present.
    std::this_thread::sleep_for(300ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Present());
}

// The message that the keyboard's default key layout could not be read waits for nobody: the
// keyboard is followed while it is up, its removal closes it, and a message open when the program
// quits does not hold the quitting.
TEST_F(MainWindowInProcess, TheArrivalMessageHoldsNothingAndGoesWithTheKeyboard)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // The keyboard is removed and its absence confirmed, so the next plug is a fresh arrival that
    // meets the fault.
    emulator_.Control("unplug");
    ASSERT_TRUE(PumpUntil([&] { return !Present(); }));
    // The fault is set before plugging, so reading the default layout fails during the arrival.
    emulator_.Control("fault drop 6");
    emulator_.Control("plug");
    const std::string prompt = app_.Texts().Text("IDS_MIAN_DEFAULT_PROMPT");
    ASSERT_TRUE(PumpUntil([&] { return Present() && !messages_.notified.empty(); }));
    // Exactly one notification, the default-layout prompt. No other message is expected.
    EXPECT_EQ(messages_.notified, std::vector<std::string>{prompt});
    EXPECT_TRUE(messages_.shown.empty()) << "no box that waits for an answer";
    // The fault is cleared so that later arrivals read normally.
    emulator_.Control("fault clear");
    // The count of closed notifications is recorded first, so the unplug can be shown to close the
    // prompt.
    const int closedBefore = messages_.notificationsClosed;
    emulator_.Control("unplug");
    EXPECT_TRUE(PumpUntil([&] { return !Present(); }));
    EXPECT_GT(messages_.notificationsClosed, closedBefore) << "it spoke of the keyboard that went";

    emulator_.Control("plug");
    ASSERT_TRUE(PumpUntil([&] { return Present(); }));
    // Pending keyboard work is finished first, so only the quitting below is measured.
    WaitForKeyboardWork();
    // A message that waits for the user is up when the program is told to quit.
    bool closedDown = false;
    // whileShown runs while ShowMessage holds the message open. CloseDown called from inside must
    // return within two seconds, or closedDown stays false.
    messages_.whileShown = [&](const std::string&) {
        const auto start = std::chrono::steady_clock::now();
        window.CloseDown();
        closedDown = std::chrono::steady_clock::now() - start < 2s;
    };
    messages_.ShowMessage("a message");
    EXPECT_TRUE(closedDown);
}

TEST_F(MainWindowInProcess, UnpluggingWithTheProfileDialogOpenClosesItAndHidesTheWindow)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // The window is shown first, so its hiding after the unplug can be observed.
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    bool dialogShown = false;
    // The callback runs while the profile dialog is open, and the click below blocks until that
    // dialog closes. The unplug is therefore sent while the dialog is running.
    WhenProfileDialogShows([&] {
        dialogShown = true;
        EXPECT_EQ(CTavrin_DlgProfile::OpenCount(), 1);
        emulator_.Control("unplug");
    });
    window.Skin()->Buttons().profileDialog->click();  // returns once the dialog is closed
    EXPECT_TRUE(dialogShown);
    // Once closed, the dialog must be released and no longer counted. The window hides when the
    // removal reaches it.
    EXPECT_EQ(window.ProfileDialog(), nullptr);
    EXPECT_EQ(CTavrin_DlgProfile::OpenCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return !window.isVisible(); }));
}

TEST_F(MainWindowInProcess, TheProfileDialogStoresItsRowsAndACheckedFourthRowIsTheDefaultMode)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::string added = home_.Path().string() + "/Games.tvn";
    WhenProfileDialogShows([&] {
        CTavrin_DlgProfile* dialog = window.ProfileDialog();
        ASSERT_NE(dialog, nullptr);
        // One row for each of the three profiles, with only the active one checked.
        EXPECT_EQ(dialog->Table().topLevelItemCount(), 3);
        EXPECT_EQ(dialog->Table().topLevelItem(0)->checkState(0), Qt::Checked) << "profile 1 is active";
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(dialog->Table().topLevelItem(row)->text(1).toStdString(),
                app_.Texts().Text(profiles::kProfileNameTexts[static_cast<std::size_t>(row)]))
                << "the profiles' own names, not the working file's";
        // OnAdd asks for a file name, which is answered here with the path prepared above, and it
        // adds a fourth row.
        messages_.SetNextFileName(added);
        dialog->OnAdd();
        ASSERT_EQ(dialog->Table().topLevelItemCount(), 4);
        // Checking the fourth row must uncheck the first, because at most one row is checked at a
        // time.
        dialog->Table().topLevelItem(3)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(dialog->Table().topLevelItem(0)->checkState(0), Qt::Unchecked) << "one row at a time";
        // OK saves the rows and closes the dialog, which lets the click below return.
        dialog->OnOk();
    });
    window.Skin()->Buttons().profileDialog->click();
    // Adding a row went through exactly one file chooser. That chooser warned before overwriting
    // and suggested the default mode's name.
    ASSERT_EQ(messages_.fileChoices.size(), 1u);
    EXPECT_TRUE(messages_.fileChoices[0].confirmOverwrite);
    EXPECT_NE(messages_.fileChoices[0].initialName.find("Tavrin_R2T/The new contextual  mode"), std::string::npos);
    // The tooltip joins the current-profile text, a space and the default profile name, because
    // the checked row was the added default mode.
    EXPECT_EQ(window.Skin()->Buttons().profileLabel->toolTip().toStdString(),
        app_.Texts().Text(profiles::kCurrentProfileTipText) + " " + app_.Texts().Text("IDS_DEFAULT_PROFILE_NAME"));
    profiles::ProfileData created;
    EXPECT_TRUE(profiles::LoadProfileFile(added, created)) << "the added row's file has default data";
    // The settings record the checked row as "4" and store the added file's path under PROFILE04.
    EXPECT_EQ(app_.Settings().GetSetting(profiles::kProfilesSection, "PROFILE00", ""), "4");
    EXPECT_EQ(app_.Settings().GetSetting(profiles::kProfilesSection, "PROFILE04", ""), added);
    EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), 3) << "the keyboard's default mode";
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(MainWindowInProcess, TheProfileDialogStartsInItsListAndEnterActsAsOk)
{
    CTavrinDlg& window = OpenWithKeyboard();
    bool shown = false;
    WhenProfileDialogShows([&] {
        CTavrin_DlgProfile* dialog = window.ProfileDialog();
        ASSERT_NE(dialog, nullptr);
        shown = true;
        // The table holds the focus as soon as the dialog shows, so keys reach the rows first.
        EXPECT_EQ(dialog->focusWidget(), &dialog->Table());
        dialog->Table().topLevelItem(1)->setCheckState(0, Qt::Checked);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return goes to the dialog itself, and it must act as OK with row 1 checked.
        QApplication::sendEvent(dialog, &enter);
    });
    window.Skin()->Buttons().profileDialog->click();  // returns once the dialog is closed
    ASSERT_TRUE(shown);
    EXPECT_EQ(window.ProfileDialog(), nullptr);
    EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), 1) << "Enter applied the checked row";
}

TEST_F(MainWindowInProcess, QtsOwnTextsSpeakTheChosenLanguage)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // The lambdas look up Qt's own texts afresh on every call, so each check sees the translators
    // installed for the language at that moment.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(); };
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:").toStdString(); };
    // Before any change the English source text comes back untranslated.
    ASSERT_EQ(yes(), "&Yes");
    for (const int language : {1, 5}) {  // French, Chinese
        // The text table is switched first. The window is then told through MSG_LANGUAGE, which
        // carries the same index.
        app_.Texts().ChooseLanguageIndex(language);
        window.HandleMessage(MSG_LANGUAGE, MSG_LANGUAGE_CHECK, static_cast<std::uint32_t>(language));
        EXPECT_NE(yes(), "&Yes") << "language " << language;
        EXPECT_NE(lookIn(), "Look in:") << "language " << language;
    }
    // Index 0 brings the texts back to English, and Qt's texts must follow.
    app_.Texts().ChooseLanguageIndex(0);
    window.HandleMessage(MSG_LANGUAGE, MSG_LANGUAGE_CHECK, 0);
    EXPECT_EQ(yes(), "&Yes") << "back in English";
}

}  // namespace
}  // namespace tavrin::app
