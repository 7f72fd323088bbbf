// The main window's part in the G keys, which the program performs: the devices they act through,
// and what the user is told of them.
#include <cstdio>

#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "profiles/g_key_assignments.h"
#include "profiles/g_key_devices.h"

namespace tavrin::app {
namespace {

// The system's: uinput, the session's keyboard layout and detached programs. What cannot be had
// is said once on standard error; the window says it when it matters.
profiles::GKeys::Parts SystemGKeyParts()
{
    profiles::GKeys::Parts parts;
    platform::UinputFailure failure;
    parts.input = profiles::MakeUinputInput(failure);
    if (!parts.input)
        std::fprintf(stderr, "tavrin: the G keys cannot press keys or type: %s\n",
            profiles::DescribeUinputFailure(failure).c_str());
    parts.type = profiles::SessionLayoutTyping();
    parts.launch = profiles::DetachedLauncher();
    return parts;
}

}  // namespace

void CTavrinDlg::StartGKeys()
{
    profiles::GKeys::Parts parts = options_.gKeyParts ? options_.gKeyParts() : SystemGKeyParts();
    // On the performer's thread: told on the window's.
    parts.report = [this](const profiles::GKeyTrouble& trouble) {
        windowThread_.Post([this, trouble] { OnGKeyTrouble(trouble); });
    };
    const bool deviceMade = parts.input != nullptr;
    gKeyNotices_ = std::make_unique<profiles::GKeyNotices>(deviceMade);
    gKeys_ = std::make_unique<profiles::GKeys>(
        app_.Applied(), [this] { return keyboard_->Active().Value(); }, std::move(parts));
}

void CTavrinDlg::OnGKeyTrouble(const profiles::GKeyTrouble& trouble)
{
    Trace("G key trouble");
    if (const std::optional<std::string> text = gKeyNotices_->OfTrouble(trouble, app_.Texts()))
        messages_.Notify(*text);
}

void CTavrinDlg::TellGKeysKept()
{
    if (const std::optional<std::string> text
        = gKeyNotices_->AfterApply(profiles::CountGKeyAssignments(app_.Applied()), app_.Texts()))
        messages_.Notify(*text);
}

}  // namespace tavrin::app
