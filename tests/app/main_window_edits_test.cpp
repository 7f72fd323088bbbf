// The main window keeps every edit until the user says otherwise and sends it where it belongs:
// its lighting follows the running profile, Apply writes every profile that changed, and nothing
// the keyboard does behind the window drops or sends an edit unasked.
#include <QTimer>
#include <sstream>
#include <unistd.h>

#include "app/main_window_fixture.h"
#include "model/key_record.h"
#include "model/key_table.h"
#include "profiles/macro_commit.h"
#include "profiles/working_copy_edits.h"
#include "support/sample_profile.h"
#include "ui/color_static.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

// Record indices in a profile's key table. EditKeyA stores 0x030, the same number as kKeyB, as the
// value key A types.
constexpr std::size_t kKeyA = 0x1E;
constexpr std::size_t kKeyB = 0x30;

// Tests that run the main window in-process over the emulator, with helpers that read back what
// the keyboard and the working copy hold.
class MainWindowEdits : public MainWindowInProcess {
protected:
    // What the keyboard holds, read afresh once the window's keyboard work is done.
    std::unique_ptr<profiles::ProfileData> KeyboardHolds()
    {
        // Apply and the other commands can leave writes still running on the keyboard's side;
        // reading before they finish could see the old contents.
        WaitForKeyboardWork();
        auto read = std::make_unique<profiles::ProfileData>();
        // EXPECT rather than ASSERT, since the helper must return a value: a failed read is
        // recorded and the caller then sees an empty ProfileData.
        EXPECT_TRUE(window_->Keyboard()->Transfer().ReadKeyboard(*read, u"M").Succeeded());
        return read;
    }
    model::KeyRecord WorkingRecord(int profile, std::size_t record)
    {
        // The keyboard's work can touch the working copy from another thread, so the read holds
        // its lock. The record is returned by value, so the lock is released before the caller
        // compares it.
        std::lock_guard lock(app_.Working().lock);
        return app_.Working().Record(profile, record);
    }
    // An edit of profile 1 waiting for Apply: key A types B.
    void EditKeyA(CTavrinDlg& window)
    {
        // Profile index 0 is profile 1. Only the working copy changes here; the keyboard gets the
        // edit when Apply runs.
        profiles::StoreAssignment(app_.Working(), 0, kKeyA, model::KIND_KEY, 0, 0x030, std::nullopt);
        window.SetSettingsModified(true);
    }
    std::string Text(const char* key) { return app_.Texts().Text(key); }
    // The keyboard's lighting records and per-key colours, from the emulator's memory.
    std::string LightingHeld()
    {
        // The dump lines holding the settings area or the per-key colours are joined, so two
        // readings can be compared without the key maps or macros.
        std::string lighting;
        std::istringstream lines(Dump());
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"settings\"") != std::string::npos || line.find("\"colours\"") != std::string::npos)
                lighting += line;
        // An empty result would make two readings compare equal even if the lighting changed, so
        // an empty result fails the test.
        EXPECT_FALSE(lighting.empty());
        return lighting;
    }
};

TEST_F(MainWindowEdits, TheLightingIsAlwaysTheRunningProfiles)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // The dialog's row 1 is profile 2. Active().Value() is zero-based, so 1 means profile 2 is
    // running.
    WhenProfileDialogShows([&] {
        window.ProfileDialog()->Table().topLevelItem(1)->setCheckState(0, Qt::Checked);
        window.ProfileDialog()->OnOk();
    });
    window.Skin()->Buttons().profileDialog->click();
    EXPECT_EQ(window.Keyboard()->Active().Value(), 1);
    EXPECT_EQ(window.Lighting()->Profile(), 1) << "a slider now changes profile 2's lighting, not profile 1's";
    EXPECT_TRUE(window.Skin()->Buttons().profiles[1]->Checked());

    // With the panel open, key clicks paint keys. Entering the default mode must turn that off
    // even though the panel was opened.
    window.LightingControls()->SetOpen(true);
    ASSERT_TRUE(window.LightingControls()->TakesKeyClicks());
    emulator_.Control("profile 3");  // the keyboard's own key: its default mode
    EXPECT_TRUE(PumpUntil([&] { return window.Lighting()->Profile() == profiles::kDefaultModeProfile; }));
    EXPECT_FALSE(window.LightingControls()->TakesKeyClicks()) << "the default mode has no lighting to edit";
    EXPECT_TRUE(window.Skin()->Buttons().workingModeLabel->isVisibleTo(&window));

    // The third profile button leaves the default mode. WaitForKeyboardWork lets the switch finish
    // before the lighting profile is checked.
    window.Skin()->Buttons().profiles[2]->click();
    WaitForKeyboardWork();
    EXPECT_EQ(window.Lighting()->Profile(), 2);
    EXPECT_FALSE(window.Skin()->Buttons().workingModeLabel->isVisibleTo(&window))
        << "\"Default mode active\" goes with the default mode";
}

TEST_F(MainWindowEdits, DefaultsLeavesTheLightingAloneWhileThePanelIsClosed)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // With the panel closed, the default command is answered Yes and must change keys only. The
    // effect key first moves the lighting off its defaults, so a reset to defaults would show up
    // in the comparison.
    window.LightingControls()->SetOpen(false);
    emulator_.Control("lighting");  // the keyboard's effect key: no longer the default lighting
    WaitForKeyboardWork();
    const std::string before = LightingHeld();
    messages_.SetNextAnswer(model::Answer::Yes);
    window.Skin()->Buttons().defaultMode->click();
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_TRUE(LightingHeld() == before) << "the lighting stays";
}

TEST_F(MainWindowEdits, DefaultsWithAnUnreadableProfileResetsNothing)
{
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    window.Apply();
    // When the active profile cannot be read, the default command asks nothing. It shows only
    // kDefaultsActiveUnknownText and resets neither the working copy nor the keyboard.
    emulator_.Control("fault ff 12");  // every read of the active profile fails
    window.Skin()->Buttons().defaultMode->click();
    // The fault is cleared before KeyboardHolds so the check reads what is really stored.
    emulator_.Control("fault clear");
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(messages_.shown, std::vector<std::string>{Text(profiles::kDefaultsActiveUnknownText)});
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_KEY) << "profile 1 keeps its keys";
    EXPECT_EQ(KeyboardHolds()->Record(0, kKeyA).kind, model::KIND_KEY);
}

TEST_F(MainWindowEdits, ApplyWritesEveryProfileThatChangedSoMacroKeysFollowTheList)
{
    CTavrinDlg& window = OpenWithKeyboard();
    {
        std::lock_guard lock(app_.Working().lock);
        // The two macros have ids 1 and 2. Each key below refers to macro 2, so it lands on the
        // list's second place.
        app_.Working().macros = {testing::SampleMacro(1, u"First", 1, {}), testing::SampleMacro(2, u"Second", 1, {})};
    }
    // Key A of profile 1 and key B of profile 2 both play the second macro.
    profiles::StoreAssignment(app_.Working(), 0, kKeyA, model::KIND_MACRO, 0, 2, std::nullopt);
    profiles::StoreAssignment(app_.Working(), 1, kKeyB, model::KIND_MACRO, 0, 2, std::nullopt);
    window.SetSettingsModified(true);
    window.Apply();
    ASSERT_FALSE(window.SettingsModified());
    {
        const auto held = KeyboardHolds();
        EXPECT_EQ(held->Record(1, kKeyB).kind, model::KIND_MACRO) << "profile 2 is written though profile 1 runs";
    }

    // The first macro goes: the second moves to the list's first place.
    const profiles::MacroCommit commit
        = profiles::CommitMacroList(app_.Working(), {testing::SampleMacro(2, u"Second", 1, {})});
    // No key referred to the dropped macro 1, so no record has to be reset.
    EXPECT_TRUE(commit.resetRecords.empty());
    window.SetSettingsModified(true);
    window.Apply();
    EXPECT_FALSE(window.SettingsModified());
    const auto held = KeyboardHolds();
    ASSERT_EQ(held->macros.size(), 1u);
    // After the commit, both keys in both profiles must point at the id of the macro now in the
    // list's first place. Otherwise a key in an unselected profile would keep an id that is gone.
    for (const auto& [profile, record] : {std::pair{0, kKeyA}, std::pair{1, kKeyB}}) {
        EXPECT_EQ(held->Record(profile, record).kind, model::KIND_MACRO) << profile;
        EXPECT_EQ(held->Record(profile, record).value, held->macros[0].id) << "profile " << profile + 1;
    }
}

TEST_F(MainWindowEdits, ApplyInTheDefaultModeWritesTheProfilesAndLeavesItRunning)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // Profile slot 3 is the keyboard's default mode. Apply there must write profile 1 without
    // making the keyboard switch away.
    emulator_.Control("profile 3");
    EXPECT_TRUE(PumpUntil([&] { return window.State().DefaultMode(); }));
    EditKeyA(window);
    window.Apply();
    EXPECT_FALSE(window.SettingsModified()) << "nothing waits any more";
    EXPECT_EQ(KeyboardHolds()->Record(0, kKeyA).kind, model::KIND_KEY);
    EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), profiles::kDefaultModeProfile);
}

TEST_F(MainWindowEdits, AReplugDuringApplyAsksAndNoKeepsTheEditsForTheNextApply)
{
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    // The emulator drops off after a few more transfers, so Apply fails part way. The test then
    // waits for the window to see the keyboard gone and plugs it back in.
    emulator_.Control("fault unplug-after 3");
    window.Apply();
    EXPECT_TRUE(window.SettingsModified());
    ASSERT_EQ(messages_.shown.size(), 1u) << "the failed Apply is told";
    EXPECT_TRUE(PumpUntil([&] { return !Present(); }));
    emulator_.Control("plug");
    // The window asks whether to apply the pending edits now. With no answer set, the reply is No,
    // and the edits must stay pending.
    EXPECT_TRUE(PumpUntil([&] { return messages_.asked.size() == 1; }));  // no answer given: No
    EXPECT_EQ(messages_.asked[0], Text("IDS_MAIN_UNAPPLIED_ON_RETURN_PROMPT"));
    WaitForKeyboardWork();
    EXPECT_TRUE(window.SettingsModified());
    // The unplug hid the window, which may have let its looks go since: shown again, Apply waits.
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    ASSERT_NE(window.Skin(), nullptr);
    EXPECT_TRUE(window.Skin()->Buttons().apply->isEnabled());
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_KEY) << "the edit is kept";
    window.Apply();
    EXPECT_FALSE(window.SettingsModified());
    EXPECT_EQ(KeyboardHolds()->Record(0, kKeyA).kind, model::KIND_KEY);
}

TEST_F(MainWindowEdits, EditsOfAFailedApplyStillWaitAfterTheSwitchQuestionsNo)
{
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    emulator_.Control("fault ff 60");  // the key map's writes fail; the working file is saved first
    window.Apply();
    emulator_.Control("fault clear");
    ASSERT_TRUE(window.SettingsModified());
    // Switching profile with edits pending asks a question. No reloads the working file, which was
    // saved before the failed write, so the edit survives there and still waits for Apply.
    window.Skin()->Buttons().profiles[1]->click();  // no answer given: No, the working file again
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_KEY) << "the working file holds the edit";
    EXPECT_TRUE(window.SettingsModified()) << "and the keyboard does not: it waits for Apply";
    window.Apply();
    EXPECT_EQ(KeyboardHolds()->Record(0, kKeyA).kind, model::KIND_KEY);
}

TEST_F(MainWindowEdits, TheKeyboardsReloadRequestAsksAndYesTakesTheKeyboards)
{
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    messages_.SetNextAnswer(model::Answer::Yes);
    // A reload request from the keyboard, answered Yes, replaces the working copy with what the
    // keyboard holds. The pending edit of key A is dropped and the modified flag cleared.
    emulator_.Control("reload");
    EXPECT_TRUE(PumpUntil([&] { return messages_.asked.size() == 1; }));
    WaitForKeyboardWork();
    EXPECT_FALSE(window.SettingsModified());
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_DEFAULT) << "what the keyboard holds";
}

TEST_F(MainWindowEdits, AClockThatWasSetSendsNothingAndKeepsTheEdits)
{
    int clock[2];
    // A pipe stands in for the clock-change notification: its read end is the descriptor the
    // window watches, and clockWasSet_ consumes one byte per notice.
    ASSERT_EQ(::pipe(clock), 0);
    clockChanges_ = clock[0];
    bool heard = false;
    clockWasSet_ = [&] {
        heard = true;
        char byte = 0;
        return ::read(clock[0], &byte, 1) == 1;
    };
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    const std::string before = Dump();
    ASSERT_EQ(::write(clock[1], "x", 1), 1);  // as after a resume from sleep
    EXPECT_TRUE(PumpUntil([&] { return heard; }));
    // Twenty rounds of event processing give any send wrongly started by the clock notice time to
    // reach the emulator before the dump is compared.
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    WaitForKeyboardWork();
    EXPECT_EQ(testing::KeyMapsAndMacrosOf(Dump()), testing::KeyMapsAndMacrosOf(before)) << "nothing was sent";
    EXPECT_TRUE(window.SettingsModified());
    EXPECT_TRUE(messages_.asked.empty() && messages_.shown.empty());
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_KEY);
    // The window stops watching the pipe before both ends are closed.
    window_->CloseDown();
    ::close(clock[0]);
    ::close(clock[1]);
}

TEST_F(MainWindowEdits, OkInTheProfileDialogWithNothingChangedKeepsTheEdits)
{
    CTavrinDlg& window = OpenWithKeyboard();
    EditKeyA(window);
    // OK with nothing changed in the profile dialog must not ask about the pending edit or drop
    // it.
    WhenProfileDialogShows([&] { window.ProfileDialog()->OnOk(); });
    window.Skin()->Buttons().profileDialog->click();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_TRUE(window.SettingsModified());
    EXPECT_EQ(WorkingRecord(0, kKeyA).kind, model::KIND_KEY);
}

TEST_F(MainWindowEdits, AnEditFinishedAfterTheKeyboardChangedProfileStillReachesItsProfile)
{
    CTavrinDlg& window = OpenWithKeyboard();
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    const model::KeyButton keyA = model::KeyButtonsInOrder()[0];
    bool ran = false;
    // KeyButtonClicked returns only once the editor has closed, so the editor is driven from a
    // zero-delay timer inside its loop. ran shows the timer did fire.
    QTimer::singleShot(0, [&] {
        CTavrin_DlgComposite* editor = window.KeyEditor();
        ASSERT_NE(editor, nullptr);
        ran = true;
        editor->ChoosePage(model::EditorPage::FunctionKey);
        editor->FunctionList().setCurrentIndex(2);
        // The profile changes while the editor is open. On OK the edit must still go to profile 1,
        // the profile the editor was opened for.
        emulator_.Control("profile 1");  // the keyboard's own profile key, with the editor open
        EXPECT_TRUE(PumpUntil([&] { return window.Skin()->Buttons().profiles[1]->Checked(); }));
        editor->OnOk();
    });
    window.KeyButtonClicked(keyA.controlId);
    ASSERT_TRUE(ran);
    // Button codes and record indices differ; IndexFromCode maps one to the other.
    const std::size_t record = model::IndexFromCode(keyA.code);
    EXPECT_EQ(WorkingRecord(0, record).kind, model::KIND_FUNCTION) << "the profile it was opened for";
    EXPECT_TRUE(window.SettingsModified()) << "and it visibly waits";
    window.Apply();
    EXPECT_FALSE(window.SettingsModified());
    EXPECT_EQ(KeyboardHolds()->Record(0, record).kind, model::KIND_FUNCTION);
}

TEST_F(MainWindowEdits, TheTopRowIsAlwaysFOneToFourAndTheFlipIsNotOffered)
{
    // The flip flag set to 1 in the settings must be ignored: no flip buttons, no blinking arrow
    // timer, and F1 stays editable.
    app_.Settings().WriteSettingFlag(profiles::kProfilesSection, profiles::kFlipEntry, 1);  // from an older start
    CTavrinDlg& window = OpenWithKeyboard();
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    const ui::WindowButtons& buttons = window.Skin()->Buttons();
    EXPECT_FALSE(buttons.flipFirst->isVisibleTo(&window));
    EXPECT_FALSE(buttons.flipSecond->isVisibleTo(&window));
    EXPECT_FALSE(buttons.leftArrow->isVisibleTo(&window));
    EXPECT_FALSE(window.Skin()->ArrowTimer().isActive()) << "nothing blinks for a flip that is not there";
    // The F1 button is found by its key code in the button table, and its control id gives the
    // widget.
    const model::KeyCode f1 = 0x03B;
    const ui::CPngButton* button = nullptr;
    for (const model::KeyButton& key : model::KeyButtonsInOrder())
        if (key.code == f1)
            button = window.Skin()->Keyboard().ButtonWithId(key.controlId);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled()) << "F1 can be edited";
}

TEST_F(MainWindowEdits, AKeyInTheDefaultModeSaysWhyNothingOpens)
{
    CTavrinDlg& window = OpenWithKeyboard();
    emulator_.Control("profile 3");
    EXPECT_TRUE(PumpUntil([&] { return window.State().DefaultMode(); }));
    // In the default mode a key click opens no editor. Only kDefaultModeKeysText is shown.
    window.KeyButtonClicked(model::KeyButtonsInOrder()[0].controlId);
    EXPECT_EQ(window.KeyEditor(), nullptr);
    EXPECT_EQ(messages_.shown, std::vector<std::string>{Text(profiles::kDefaultModeKeysText)});
}

}  // namespace
}  // namespace tavrin::app
