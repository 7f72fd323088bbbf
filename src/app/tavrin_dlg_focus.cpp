// The main window's part in following the application in front: what stands in the way of a
// switch, the write on the keyboard worker, the notice of a switch not made, and the tray's tip.
#include "app/focus_following.h"
#include "app/key_editor.h"
#include "app/rules_dialog.h"
#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "model/language_texts.h"
#include "platform/user_folders.h"

namespace tavrin::app {

namespace {

// Gives the text key for each reason a switch was held back; None gives nullptr, which
// OnFocusSwitchBlocked takes as nothing to tell the user.
const char* ReasonText(profiles::FollowReason reason)
{
    switch (reason) {
    case profiles::FollowReason::EditorOpen:
        return "IDS_FOCUS_NOT_SWITCHED_EDITOR";
    case profiles::FollowReason::KeyboardBusy:
        return "IDS_FOCUS_NOT_SWITCHED_BUSY";
    case profiles::FollowReason::EditsWaiting:
        return "IDS_FOCUS_NOT_SWITCHED_EDITS";
    case profiles::FollowReason::None:
        break;
    }
    return nullptr;
}

}  // namespace

void CTavrinDlg::StartFocusFollowing()
{
    std::string rules = options_.focusRulesPath;
    // An empty rules path in the options falls back to the configuration folder; without that
    // folder focusFollowing_ is never made, so OnRulesDialog shows IDS_RULES_NO_FOLDER and
    // RetryFocusFollowing does nothing.
    if (rules.empty()) {
        const std::string config = platform::ConfigFolder();
        if (config.empty())
            return;
        rules = profiles::FocusRulesPath(config);
    }
    FocusFollowing::Host host;
    host.keyboardProfile = [this] { return keyboard_->Active().Value(); };
    host.obstacles = [this] {
        profiles::FollowObstacles obstacles;
        // Any open composite editor or an existing profile dialog counts as an open editor.
        obstacles.editorOpen = CTavrin_DlgComposite::OpenCount() > 0 || profileDialog_;
        obstacles.keyboardBusy = busy_->Running();
        // editsWaiting is set only when edits are pending, and then to the profile shown.
        if (EditsPending())
            obstacles.editsWaiting = state_.ShownProfile();
        return obstacles;
    };
    host.write = [this](int profile) {
        // Cleared so that a block for the same reason and profile after this write is told again.
        lastFocusBlock_.reset();
        // The write runs on the keyboard worker, in turn with the other keyboard traffic; its
        // outcome is handled back on the window's thread.
        keyboardWorker_->Post([this, profile] {
            const int written = keyboard_->Active().WriteActiveProfile(profile);
            windowThread_.Post([this, profile, written] {
                // A count of zero or less means the keyboard did not take the profile.
                if (written <= 0) {
                    Trace("the rule's profile was not taken");
                    // Checked again because this runs later, on the window's thread.
                    if (focusFollowing_)
                        focusFollowing_->WriteFailed(profile);
                }
                // Shown in both cases; a changed profile is passed on to focusFollowing_ through
                // ShowActiveProfile.
                ShowActiveProfile();
            });
        });
    };
    host.blocked = [this](profiles::FollowReason reason, int profile) { OnFocusSwitchBlocked(reason, profile); };
    host.choiceChanged = [this] { ShowTrayTip(); };
    focusFollowing_ = std::make_unique<FocusFollowing>(std::move(host), rules, this);
    // The object is made even with followFocus off, so the rules dialog and a retry still have it;
    // only Start depends on the option.
    if (options_.followFocus && focusFollowing_->Start())
        Trace("following the application in front");
}

void CTavrinDlg::OnRulesDialog()
{
    if (!focusFollowing_) {
        messages_.ShowMessage(app_.Texts().Text("IDS_RULES_NO_FOLDER"));
        return;
    }
    RulesDialogHost host;
    host.rulesPath = focusFollowing_->RulesPath();
    host.texts = &app_.Texts();
    host.messages = &messages_;
    host.following = focusFollowing_->Following();
    host.runningApplications = [this] { return focusFollowing_->RunningApplications(); };
    host.inFront = [this] { return focusFollowing_->LastOtherApplication(); };
    host.saved = [this] { focusFollowing_->Reload(); };
    host.help = [this] { OnHelp(); };
    CTavrin_DlgRules dialog(this, app_.Paths().rulesSkinFile, app_.Paths().skinFolder, std::move(host));
    // When the dialog cannot be laid out, it is not shown.
    if (!dialog.LayOut())
        return;
    dialog.exec();
}

void CTavrinDlg::OnFocusSwitchBlocked(profiles::FollowReason reason, int profile)
{
    // Told once for the same profile and reason: each further focus change would say it again.
    const auto blocked = std::make_pair(reason, profile);
    // The same reason and profile in a row is told only once.
    if (lastFocusBlock_ == blocked)
        return;
    lastFocusBlock_ = blocked;
    const char* key = ReasonText(reason);
    if (!key)
        return;
    // Profiles are counted from one for the user: profile 0 is shown as 1; if formatting fails,
    // the unformatted text is used.
    const std::optional<std::string> text
        = model::FormatNumber(app_.Texts().Text(key), static_cast<unsigned>(profile + 1));
    messages_.Notify(text.value_or(app_.Texts().Text(key)));
}

void CTavrinDlg::RetryFocusFollowing()
{
    if (focusFollowing_)
        focusFollowing_->Retry();
}

void CTavrinDlg::ShowTrayTip()
{
    if (!tray_)
        return;
    std::string tip = app_.Texts().Text("IDS_KEYBOARD_TRAY_DESC");
    if (focusFollowing_) {
        const std::string rule = focusFollowing_->ChosenRule();
        // The tip gets a second line only while a rule is chosen.
        if (!rule.empty())
            tip.append("\n").append(app_.Texts().Text("IDS_FOCUS_TRAY_RULE")).append(rule);
    }
    tray_->SetTooltip(QString::fromStdString(tip));
}

}  // namespace tavrin::app
