// The main window's commands: its own buttons, its menu and the tray's, and Apply.
#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include "app/about_dialog.h"
#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "app/window_messages.h"
#include "device/device_identity.h"
#include "model/key_button_tips.h"
#include "model/key_editor_rules.h"
#include "model/key_table.h"
#include "platform/user_folders.h"
#include "profiles/file_dialog_folder.h"
#include "profiles/profile_documents.h"
#include "profiles/profile_file.h"
#include "profiles/working_copy_edits.h"
#include "profiles/working_file.h"
#include "ui/png_button.h"

namespace tavrin::app {

void CTavrinDlg::ConnectControls()
{
    const ui::WindowButtons& b = skin_->Buttons();
    const std::pair<ui::CPngButton*, std::function<void()>> commands[] = {
        {b.ok, [this] { OnOk(); }},
        {b.cancel, [this] { CloseWindow(); }},
        {b.apply, [this] { Apply(); }},
        {b.help, [this] { OnHelp(); }},
        {b.minimise, [this] { showMinimized(); }},
        {b.close, [this] { WhenIdle([this] { CloseDown(); }); }},
        {b.link, [this] { OnLink(); }},
        {b.menu, [this] { OnMenu(); }},
        {b.profileDialog, [this] { OnProfileDialog(); }},
        {b.macro,
            [this] {
                if (!state_.DefaultMode())
                    KeyButtonClicked(*model::GButtonId(8));
            }},
        {b.profiles[0], [this] { OnProfileButton(0); }},
        {b.profiles[1], [this] { OnProfileButton(1); }},
        {b.profiles[2], [this] { OnProfileButton(2); }},
        {b.defaultMode, [this] { OnDefault(); }},
        {b.switchMode, [this] { OnSwitchMode(); }},
    };
    for (const auto& [button, command] : commands)
        connect(button, &QAbstractButton::clicked, this, command);
    const ui::KeyboardButtons& keyboard = skin_->Keyboard();
    const auto clicks = [this](ui::CPngButton* button, int id) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { KeyButtonClicked(id); });
    };
    for (const auto& key : keyboard.keys)
        clicks(key.button, key.controlId);
    for (std::size_t g = 0; g < keyboard.gKeys.size(); ++g)
        clicks(keyboard.gKeys[g], *model::GButtonId(static_cast<int>(g)));
    clicks(keyboard.fn, model::kFnButtonId);
}

void CTavrinDlg::OnCommand(int command)
{
    switch (command) {
    case ui::kCommandOpen:
        OnOpen();
        break;
    case ui::kCommandAbout:
        OnAbout();
        break;
    case ui::kCommandExit:
        Quit();
        break;
    case kCommandRestore:
        OnRestore();
        break;
    case kCommandBackup:
        OnBackup();
        break;
    case kCommandKeyTester:
        ToggleKeyTester();
        break;
    case kCommandRules:
        OnRulesDialog();
        break;
    default:
        break;
    }
}

void CTavrinDlg::Apply()
{
    // Nothing waits: the keyboard is not even asked.
    if (!state_.Modified())
        return;
    // Every profile whose key map changed is written, whichever profile runs (the default mode
    // too): macro keys of every profile follow the macro list, and nothing waits afterwards.
    profiles::ApplyResult result;
    RunBusy([&] { result = keyboard_->Transfer().Apply(app_.Working(), app_.Applied(), profiles_->WorkingFile()); });
    if (result.Succeeded()) {
        ShowDownloadMessages(result.download);
        SetSettingsModified(false);
        TellGKeysKept();
    } else {
        ShowDownloadMessages(result.download, profiles::DescribeApply(result));
    }
}

void CTavrinDlg::ShowDownloadMessages(const profiles::DownloadResult& download, const std::string& failure)
{
    // Shown here, on the window's thread once the keyboard work is over: the worker held the
    // keyboard and the profile data, and nobody may wait for a person while holding them. One
    // failure is told in one message: why, then what state the keyboard and the files are in.
    std::string text;
    for (const std::string& key : download.messages) {
        if (!text.empty())
            text += "\n\n";
        text += app_.Texts().Text(key);
    }
    if (!failure.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += failure;
    }
    if (!text.empty())
        messages_.ShowMessage(text);
}

void CTavrinDlg::RunBusy(const std::function<void()>& work)
{
    const bool outermost = !busy_->Running();
    busy_->Run(work);
    // What waited for the keyboard work runs next, in the order it came, each from the event loop:
    // this may run inside a worker's call that the shutdown must not wait for.
    if (!outermost)
        return;
    for (auto& call : std::exchange(afterBusy_, {}))
        QMetaObject::invokeMethod(
            this, [this, call = std::move(call)] { WhenIdle(call); }, Qt::QueuedConnection);
    // A switch the rules asked for meanwhile may go now.
    QMetaObject::invokeMethod(
        this, [this] { RetryFocusFollowing(); }, Qt::QueuedConnection);
}

void CTavrinDlg::OnOk()
{
    Apply();
    CloseWindow();
}

void CTavrinDlg::OnHelp()
{
    Open(app_.Paths().helpFolder + "index.html", true);
}

void CTavrinDlg::OnLink()
{
    Open(app_.Paths().linkAddress, false);
}

void CTavrinDlg::Open(const std::string& where, bool localFile)
{
    const QString text = QString::fromStdString(where);
    // Without a program to open it (no xdg-open, say) the user is told where it is instead.
    if (!options_.openUrl(localFile ? QUrl::fromLocalFile(text) : QUrl(text)))
        messages_.ShowMessage(app_.Texts().Text(profiles::kOpenFailedText) + "\n" + where);
}

void CTavrinDlg::OnAbout()
{
    CAboutDlg::Open(app_.Texts(), QString::fromStdString(app_.Paths().linkAddress), [this] { OnHelp(); });
}

void CTavrinDlg::BuildWindowMenu()
{
    // clear() leaves a submenu alive (its action belongs to it, not to this menu): the language
    // menu of the last build goes first, or every showing of the window would add one.
    qDeleteAll(windowMenu_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    windowMenu_.clear();
    const std::pair<int, const char*> items[]
        = {{kCommandRestore, "IDS_BUTTON_MENU_IMPORT"}, {kCommandBackup, "IDS_BUTTON_MENU_EXPORT"}};
    for (const auto& [command, key] : items) {
        QAction* action = windowMenu_.addAction(QString::fromStdString(app_.Texts().Text(key)));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command = command] { OnCommand(command); });
    }
    QAction* tester = windowMenu_.addAction(QString::fromStdString(app_.Texts().Text("IDS_MENU_KEY_TESTER")));
    tester->setData(kCommandKeyTester);
    tester->setCheckable(true);
    tester->setChecked(keyTester_ != nullptr);
    connect(tester, &QAction::triggered, this, [this] { OnCommand(kCommandKeyTester); });
    QAction* rules = windowMenu_.addAction(QString::fromStdString(app_.Texts().Text("IDS_MENU_FOCUS_RULES")));
    rules->setData(kCommandRules);
    connect(rules, &QAction::triggered, this, [this] { OnCommand(kCommandRules); });
    windowMenu_.addSeparator();
    FillLanguageMenu(*windowMenu_.addMenu(QString()));
}

void CTavrinDlg::FillLanguageMenu(QMenu& menu)
{
    menu.clear();
    menu.setObjectName("LanguageMenu");
    menu.setTitle(QString::fromStdString(app_.Texts().Text("IDS_MENU_LANGUAGE")));
    const int chosen = app_.Texts().LanguageIndex();
    for (int index = 0; index < model::kSupportedLanguageCount; ++index) {
        QAction* action = menu.addAction(QString::fromUtf8(model::kLanguageOwnNames[static_cast<std::size_t>(index)]));
        action->setCheckable(true);
        action->setChecked(index == chosen);
        connect(action, &QAction::triggered, this, [this, index] { ChooseLanguage(index); });
    }
}

void CTavrinDlg::ChooseLanguage(int languageIndex)
{
    app_.Texts().ChooseLanguageIndex(languageIndex);
    if (app_.Texts().LanguageIndex() != languageIndex) {
        messages_.ShowMessage(app_.Texts().Text(profiles::kLanguageNotStoredText));
        return;
    }
    HandleMessage(MSG_LANGUAGE, MSG_LANGUAGE_CHECK, static_cast<std::uint32_t>(app_.Texts().LanguageIndex()));
}

void CTavrinDlg::OnMenu()
{
    windowMenu_.popup(QCursor::pos());
}

void CTavrinDlg::OnProfileDialog()
{
    ProfileDialogHost host;
    host.profileFolder = profiles::WorkingFolder(documents_) + "/";
    host.workingFile = profiles_->WorkingFile();
    host.activeProfile = ReadActiveProfile();
    host.settings = &app_.Settings();
    host.texts = &app_.Texts();
    host.messages = &messages_;
    host.apply = [this](std::optional<int> active) { return ApplyProfileDialog(active); };
    host.help = [this] { OnHelp(); };
    CTavrin_DlgProfile dialog(this, app_.Paths().profileSkinFile, app_.Paths().profileSkinFolder, std::move(host));
    if (!dialog.LayOut())
        return;
    profileDialog_ = &dialog;
    // The keyboard's removal closes it.
    connect(this, &CTavrinDlg::ChildWindowsClosing, &dialog, &QDialog::reject);
    dialog.exec();
    profileDialog_ = nullptr;
    RetryFocusFollowing();
}

std::string CTavrinDlg::ApplyProfileDialog(std::optional<int> active)
{
    std::string failure;
    if (active && *active != ReadActiveProfile()) {
        if (profiles::IsUserProfile(*active)) {
            // As the profile buttons switch: edits waiting are applied or dropped as the user says.
            // The dialog's own list is what is being applied, so only the window's edits count.
            profiles::ProfileWindows windows = SwitchWindows();
            windows.unappliedChanges = [this] { return state_.Modified(); };
            const profiles::SwitchResult result = profiles_->SwitchProfile(*active, windows);
            if (result.outcome == profiles::SwitchOutcome::NotTaken)
                failure = ProfileNotTakenText(*active, result.device);
        } else {
            // The default mode has no key maps: edits waiting stay for Apply.
            int written = device::kDeviceOk;
            RunBusy([&] { written = keyboard_->Active().WriteActiveProfile(*active); });
            if (written <= 0)
                failure = ProfileNotTakenText(*active, written);
        }
    }
    // The keyboard's profiles are shown afresh only when no edit waits: edits are never dropped here.
    if (!state_.Modified())
        ReloadFromKeyboard();
    ShowActiveProfile();
    return failure;
}

void CTavrinDlg::OnBackup()
{
    const std::optional<std::string> path = messages_.ChooseFileToSave(
        profiles::ProfileFileChoice(true, profiles::FileDialogFolder(app_.Settings(), documents_)));
    if (!path)
        return;
    profiles::RememberFileDialogFolder(app_.Settings(), *path);
    const bool saved = profiles::IsJsonFileName(*path)
        ? profiles::SaveProfileJsonFile(*path, app_.Working(), app_.Texts())
        : keyboard_->Transfer().Backup(*path, app_.Working());
    if (!saved)
        messages_.ShowMessage(app_.Texts().Text(profiles::kBackupFailedText) + "\n" + *path);
}

void CTavrinDlg::OnRestore()
{
    const std::optional<std::string> path = messages_.ChooseFileToOpen(
        profiles::ProfileFileChoice(false, profiles::FileDialogFolder(app_.Settings(), documents_) + "*.tvn"));
    if (!path)
        return;
    profiles::RememberFileDialogFolder(app_.Settings(), *path);
    profiles::RestoreResult result;
    const std::string refused = app_.Texts().Text("IDS_MAIN_PROMPT_INPORT");
    if (profiles::FileHoldsJson(*path)) {
        // Read whole and checked before the keyboard is touched; a document that names only some keys
        // changes them in what the window shows.
        auto loaded = std::make_unique<profiles::ProfileData>();
        std::vector<std::string> errors;
        if (!profiles::LoadProfileJsonFile(*path, app_.Working(), *loaded, app_.Texts(), errors)) {
            messages_.ShowMessage(refused + "\n\n" + profiles::ListJsonErrors(errors));
            return;
        }
        RunBusy([&] {
            result
                = keyboard_->Transfer().RestoreData(*loaded, app_.Working(), app_.Applied(), profiles_->WorkingFile());
        });
    } else {
        RunBusy([&] {
            result = keyboard_->Transfer().Restore(
                *path, app_.Working(), app_.Applied(), profiles_->WorkingFile(), refused);
        });
    }
    if (result.outcome == profiles::RestoreOutcome::Rejected)
        return;
    RefreshKeyButtons();
    if (result.outcome == profiles::RestoreOutcome::Applied) {
        ShowDownloadMessages(result.download);
        SetSettingsModified(false);
        TellGKeysKept();
    } else {
        ShowDownloadMessages(result.download, profiles::DescribeRestoreFailure(result));
    }
}

void CTavrinDlg::OnDefault()
{
    // Read now: a profile known from before may not be the one the keyboard runs.
    const int active = ReadActiveProfile();
    ShowActiveProfile();
    const profiles::DefaultsPlan plan
        = profiles::PlanDefaults(active, lightingPanel_ && lighting_->PanelOpen() && lighting_->OnProfile());
    if (plan.step == profiles::DefaultsPlan::Step::ActiveUnknown)
        messages_.ShowMessage(app_.Texts().Text(profiles::kDefaultsActiveUnknownText));
    if (plan.step != profiles::DefaultsPlan::Step::Ask)
        return;
    if (messages_.Ask(app_.Texts().Text("IDS_MAIN_PROMPT_DEFAULT")) != model::Answer::Yes)
        return;
    profiles::ClearProfileAssignments(app_.Working(), plan.profile, keyboard_->Session().GKeyBank());
    SetSettingsModified(true);
    RefreshKeyButtons();
    Apply();
    if (plan.restoreLighting && lightingPanel_)
        lightingPanel_->RestoreDefaults();
}

void CTavrinDlg::OnSwitchMode()
{
    state_.ToggleKeySelectMode();
    if (skin_)
        skin_->Buttons().switchMode->setText(QString::fromStdString(app_.Texts().Text(state_.SwitchModeLabel())));
    ShowColourKeys();
}

void CTavrinDlg::KeyButtonClicked(int controlId)
{
    // With the lighting panel open a key click paints (on the press) and opens nothing; the G
    // buttons and the macro button still open the key editor.
    if (lightingPanel_ && lightingPanel_->TakesKeyClicks() && !model::GIndexOfButton(controlId))
        return;
    if (keyTester_)
        return;  // the tester shows the keys; it edits none
    const int bank = keyboard_->Session().GKeyBank();
    if (state_.KeySelectMode()) {
        if (profiles::ToggleColourKey(app_.Working(), state_.ShownProfile(), bank, controlId)) {
            SetSettingsModified(true);
            ShowColourKeys();
        }
        return;
    }
    const std::optional<std::size_t> record = model::EditedRecordOfButton(controlId, bank);
    if (!record || keyEditor_)
        return;
    if (!profiles::IsUserProfile(state_.Active())) {
        // The default mode keeps no key maps of its own: an edit would never reach the keyboard.
        messages_.ShowMessage(
            app_.Texts().Text(state_.DefaultMode() ? profiles::kDefaultModeKeysText : profiles::kActiveUnknownText));
        return;
    }
    OpenKeyEditor(controlId, state_.Active(), *record);
}

bool CTavrinDlg::KeyEditorInsideWindow() const
{
    // A Wayland desktop places every window itself: the editor could not be put beside the key.
    return options_.keyEditorInside.value_or(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

void CTavrinDlg::OpenKeyEditor(int controlId, int profile, std::size_t record)
{
    KeyEditorHost host;
    host.working = &app_.Working();
    host.profile = profile;
    host.record = record;
    host.macroOnly = controlId == model::kG9ButtonId;
    host.texts = &app_.Texts();
    host.messages = &messages_;
    host.settings = &app_.Settings();
    host.help = [this] { OnHelp(); };
    host.applied = [this] {
        RefreshKeyButtons();
        ShowColourKeys();
        SetSettingsModified(true);
    };
    // The window may let its looks go while the editor is open (the keyboard went).
    QPointer<ui::CPngButton> button = skin_ ? skin_->Keyboard().ButtonWithId(controlId) : nullptr;
    host.insideParent = KeyEditorInsideWindow();
    if (button)
        host.buttonRect = QRect(
            host.insideParent ? button->mapTo(this, QPoint(0, 0)) : button->mapToGlobal(QPoint(0, 0)), button->size());
    if (const std::optional<int> g = model::GIndexOfButton(controlId))
        host.title = model::GTipName(*g);
    else if (const std::optional<model::KeyCode> code = model::KeyCodeOfButton(controlId))
        host.title = model::DisplayedName(*code, app_.Texts());
    CTavrin_DlgComposite editor(
        this, app_.Paths().compositeSkinFile, app_.Paths().compositeSkinFolder, std::move(host));
    if (!editor.LayOut())
        return;
    keyEditor_ = &editor;
    // The keyboard's removal closes it.
    connect(this, &CTavrinDlg::ChildWindowsClosing, &editor, &QDialog::reject);
    editor.Run();
    keyEditor_ = nullptr;
    RetryFocusFollowing();
    // The clicked button loses the pressed look it kept while the editor was open.
    if (button)
        button->update();
}

}  // namespace tavrin::app
