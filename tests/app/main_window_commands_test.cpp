// The main window's own commands, in-process over the real library and a real emulator: help and
// link, the colour-keys view, the default command, backup and the language menu.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/main_window_fixture.h"
#include "model/key_record.h"
#include "platform/atomic_file.h"
#include "platform/user_folders.h"
#include "profiles/profile_file.h"
#include "profiles/working_copy_edits.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

using MainWindowCommands = MainWindowInProcess;

TEST_F(MainWindowCommands, HelpAndTheLinkOpenWhereTheyPoint)
{
    CTavrinDlg& window = OpenWithKeyboard();
    window.Skin()->Buttons().help->click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(window.Skin()->Keyboard().fn, &f1);
    window.Skin()->Buttons().link->click();
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_EQ(opened_[0], "file://" + app_.Paths().helpFolder + "index.html");
    EXPECT_EQ(opened_[1], opened_[0]) << "F1 anywhere in the window opens the help too";
    EXPECT_EQ(opened_[2], app_.Paths().linkAddress);
    EXPECT_TRUE(messages_.shown.empty());

    // No program to open them: the user is told where they are.
    urlsOpen_ = false;
    window.Skin()->Buttons().help->click();
    window.Skin()->Buttons().link->click();
    const std::string told = app_.Texts().Text("IDS_MAIN_OPEN_FAILED");
    EXPECT_EQ(messages_.shown,
        (std::vector<std::string>{
            told + "\n" + app_.Paths().helpFolder + "index.html", told + "\n" + app_.Paths().linkAddress}));
}

// Back Up and Restore start in the documents folder, then in the folder last chosen while it exists;
// never in the folder the program was started from.
TEST_F(MainWindowCommands, FileDialogsStartInTheDocumentsFolderThenTheLastOneChosen)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::string documents = platform::DocumentsFolder() + "/";
    const std::filesystem::path elsewhere = home_.Path() / "kept profiles";
    std::filesystem::create_directories(elsewhere);
    messages_.SetNextFileName((elsewhere / "mine.tvn").string());
    window.OnCommand(kCommandBackup);
    window.OnCommand(kCommandRestore);  // cancelled
    std::filesystem::remove_all(elsewhere);
    window.OnCommand(kCommandBackup);  // cancelled
    ASSERT_EQ(messages_.fileChoices.size(), 3u);
    EXPECT_EQ(messages_.fileChoices[0].initialName, documents);
    EXPECT_EQ(messages_.fileChoices[1].initialName, elsewhere.string() + "/*.tvn");
    EXPECT_EQ(messages_.fileChoices[2].initialName, documents) << "the folder last used is gone";
}

TEST_F(MainWindowCommands, TheColourKeysViewTogglesAKeysFlagAndOnlyThen)
{
    CTavrinDlg& window = OpenWithKeyboard();
    ui::CPngButton* key = window.Skin()->Keyboard().keys.front().button;
    ui::CPngButton* switchMode = window.Skin()->Buttons().switchMode;
    bool editorOpened = false;
    QTimer::singleShot(0, [&] {
        editorOpened = window.KeyEditor() != nullptr;
        if (window.KeyEditor())
            window.KeyEditor()->reject();
    });
    key->click();
    EXPECT_TRUE(editorOpened) << "in the function keys mode a click opens the key editor";
    EXPECT_FALSE(window.SettingsModified()) << "and Cancel changes nothing";
    switchMode->click();
    EXPECT_EQ(switchMode->text(), "Switch to the function keys mode");
    EXPECT_TRUE(key->AlternativeShown());
    EXPECT_EQ(key->AlternativeSelector(), 0);
    key->click();
    EXPECT_EQ(key->AlternativeSelector(), 1);
    EXPECT_TRUE(window.SettingsModified());
    {
        std::lock_guard lock(app_.Working().lock);
        EXPECT_EQ(app_.Working().Record(0, 0).colourKeyFlag, 1u) << "the first button's place";
    }
    switchMode->click();
    EXPECT_EQ(switchMode->text(), "Switch to the color keys mode");
    EXPECT_FALSE(key->AlternativeShown());
}

TEST_F(MainWindowCommands, TheDefaultCommandAsksAndYesClearsTheProfileOnTheKeyboard)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::size_t keyA = 0x1E;
    profiles::StoreAssignment(app_.Working(), 0, keyA, model::KIND_KEY, 0, 0x030, std::nullopt);
    window.SetSettingsModified(true);
    window.Apply();
    ASSERT_FALSE(window.SettingsModified());
    const std::string assigned = Dump();

    window.Skin()->Buttons().defaultMode->click();  // No: nothing happens
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_EQ(messages_.asked[0], app_.Texts().Text("IDS_MAIN_PROMPT_DEFAULT"));
    EXPECT_EQ(Dump(), assigned);

    messages_.SetNextAnswer(model::Answer::Yes);
    window.Skin()->Buttons().defaultMode->click();
    EXPECT_FALSE(window.SettingsModified()) << "applied at once";
    EXPECT_NE(Dump(), assigned);
    window.HandleMessage(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK, 0);
    std::lock_guard lock(app_.Working().lock);
    EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_DEFAULT) << "read back from the keyboard";
}

TEST_F(MainWindowCommands, BackupWritesTheWorkingCopyWhereTheDialogSays)
{
    CTavrinDlg& window = OpenWithKeyboard();
    profiles::StoreAssignment(app_.Working(), 1, 0x1E, model::KIND_KEY, 0, 0x030, std::nullopt);
    const std::string path = home_.Path().string() + "/backup.tvn";
    messages_.SetNextFileName(path);
    window.OnCommand(kCommandBackup);
    ASSERT_EQ(messages_.fileChoices.size(), 1u);
    EXPECT_EQ(messages_.fileChoices[0].filter, "(*.tvn)|*.tvn|(*.json)|*.json|(*.*)|*.*||");
    EXPECT_TRUE(messages_.fileChoices[0].confirmOverwrite);
    profiles::ProfileData saved;
    ASSERT_TRUE(profiles::LoadProfileFile(path, saved));
    EXPECT_EQ(saved.Record(1, 0x1E).kind, model::KIND_KEY);
    EXPECT_TRUE(messages_.shown.empty());

    window.OnCommand(kCommandBackup);  // cancelled: nothing
    EXPECT_EQ(messages_.fileChoices.size(), 2u);
}

// Back Up writes the JSON form for a ".json" name; Restore takes a file by its content, whatever
// its name, and a document that names one key changes that key alone, on the keyboard too.
TEST_F(MainWindowCommands, BackUpAndRestoreSpeakTheJsonForm)
{
    CTavrinDlg& window = OpenWithKeyboard();
    constexpr std::size_t keyA = 0x1E;
    constexpr std::size_t keyS = 0x1F;
    profiles::StoreAssignment(app_.Working(), 0, keyA, model::KIND_KEY, 0, 0x030, std::nullopt);
    window.SetSettingsModified(true);
    window.Apply();
    const std::string document = home_.Path().string() + "/profiles.JSON";
    messages_.SetNextFileName(document);
    window.OnCommand(kCommandBackup);
    ASSERT_TRUE(messages_.shown.empty()) << messages_.shown.front();
    const std::string written = platform::ReadWholeFile(document, 1 << 20).value_or("");
    EXPECT_NE(written.find("        \"A\": {\"key\": \"B\"}"), std::string::npos) << written;

    // Named like a profile file, holding a document that changes S alone.
    const std::string partial = home_.Path().string() + "/one-key.tvn";
    std::ofstream(partial) << R"({"format": "tavrin-profiles", "version": 1,
        "profiles": [{"profile": 1, "keys": {"S": {"function": "Copy"}}}]})";
    messages_.SetNextFileName(partial);
    window.OnCommand(kCommandRestore);
    EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front();
    EXPECT_FALSE(window.SettingsModified());
    window.HandleMessage(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK, 0);
    {
        std::lock_guard lock(app_.Working().lock);
        EXPECT_EQ(app_.Working().Record(0, keyS).kind, model::KIND_FUNCTION) << "read back from the keyboard";
        EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_KEY) << "what the document does not name stays";
    }

    // The whole backup brings the keyboard back to it.
    messages_.SetNextFileName(document);
    window.OnCommand(kCommandRestore);
    window.HandleMessage(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK, 0);
    {
        std::lock_guard lock(app_.Working().lock);
        EXPECT_EQ(app_.Working().Record(0, keyS).kind, model::KIND_DEFAULT);
        EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_KEY);
    }

    // A document with a mistake: told where, and nothing changes.
    const std::string before = Dump();
    std::ofstream(partial, std::ios::trunc) << R"({"format": "tavrin-profiles", "version": 1,
        "profiles": [{"profile": 1, "keys": {"S": {"function": "Coppy"}}}]})";
    messages_.SetNextFileName(partial);
    window.OnCommand(kCommandRestore);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0],
        app_.Texts().Text("IDS_MAIN_PROMPT_INPORT")
            + "\n\nprofiles[0].keys[\"S\"].function: unknown function \"Coppy\" (did you mean \"Copy\"?)");
    EXPECT_EQ(Dump(), before);
}

TEST_F(MainWindowCommands, ChoosingALanguageStoresItAndRelabelsAtOnce)
{
    CTavrinDlg& window = OpenWithKeyboard();
    QMenu* languages = window.WindowMenu().findChild<QMenu*>("LanguageMenu");
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->actions().size(), model::kSupportedLanguageCount);
    EXPECT_EQ(languages->actions()[1]->text(), "Français");
    languages->actions()[1]->trigger();
    EXPECT_EQ(app_.Texts().LanguageIndex(), 1);
    EXPECT_EQ(window.Skin()->Buttons().ok->text().toStdString(), app_.Texts().Text("IDS_MAIN_OK", 1));
    EXPECT_NE(app_.Texts().Text("IDS_MAIN_Cancel", 1), app_.Texts().Text("IDS_MAIN_Cancel", 0));
    EXPECT_EQ(window.Skin()->Buttons().cancel->text().toStdString(), app_.Texts().Text("IDS_MAIN_Cancel", 1));
    EXPECT_EQ(window.Skin()->Buttons().switchMode->text().toStdString(), "Passer aux touches couleur");
    languages = window.WindowMenu().findChild<QMenu*>("LanguageMenu");
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(languages->actions()[1]->isChecked());

    // Relabelling, and each showing of the window, builds the menu again in place of the old one.
    window.Skin()->Buttons().cancel->click();
    ASSERT_TRUE(PumpUntil([&] { return window.Skin() == nullptr; })) << "hidden, its looks let go";
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    ASSERT_TRUE(PumpUntil([&] { return window.isVisible() && window.Skin() != nullptr; }));
    EXPECT_EQ(window.WindowMenu().findChildren<QMenu*>().size(), 1);
}

// While the download's message is up, the G-key bank key is pressed and a second start shows the
// window: both touch the working copy on the window's thread, which must never find it held by the
// keyboard's work (the program hung for good there).
TEST_F(MainWindowCommands, TheBankKeyAndASecondStartWhileTheDownloadsMessageIsUpNeverHang)
{
    CTavrinDlg& window = OpenWithKeyboard();
    window.Keyboard()->Download().SetCapacity(0);  // no macro block fits: the download says so
    int handledWhileShown = 0;
    messages_.whileShown = [&](const std::string&) {
        window.HandleMessage(MSG_GKEY_BANK, MSG_GKEY_BANK_CHECK, 0);
        window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
        ++handledWhileShown;
    };
    window.SetSettingsModified(true);
    window.Apply();
    ASSERT_EQ(messages_.shown.size(), 1u) << "one failure, one message";
    EXPECT_EQ(messages_.shown[0].rfind(app_.Texts().Text(profiles::kMacroSpaceExceeded) + "\n\n", 0), 0u)
        << "why, then what failed: " << messages_.shown[0];
    EXPECT_NE(app_.Texts().Text(profiles::kMacroSpaceExceeded), model::kMissingText);
    EXPECT_EQ(handledWhileShown, 1);
    EXPECT_TRUE(window.SettingsModified()) << "nothing was written: Apply stays on";
}

}  // namespace
}  // namespace tavrin::app
