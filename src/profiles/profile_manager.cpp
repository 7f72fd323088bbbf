/*
 * Switches the keyboard's active profile and reloads the working profile file from disk or from
 * the keyboard. SwitchProfile consults the window callbacks in ProfileWindows, each of which may
 * be absent: it refuses while an editor is open, asks about unapplied changes, then writes the
 * target profile and reports the choice. Keyboard access goes through the onKeyboard callback when
 * one is given. The working data is cleared and loaded under its lock, falling back to defaults if
 * the load fails.
 */
#include "profiles/profile_manager.h"

#include "model/text_encoding.h"
#include "profiles/g_key_assignments.h"
#include "profiles/profile_file.h"
#include "profiles/working_file.h"

namespace tavrin::profiles {
namespace {

std::u16string MacroNamePrefix(model::LanguageTexts& texts)
{
    const std::string prefix = texts.Text("IDS_MACRO_NEW_PREFIX");
    // Falls back to "Macro" when the language texts lack the prefix.
    return model::Utf16FromUtf8(prefix == model::kMissingText ? "Macro" : prefix);
}

void OnKeyboard(const ProfileWindows& windows, const std::function<void()>& work)
{
    if (windows.onKeyboard)
        windows.onKeyboard(work);
    else
        work();
}

}  // namespace

std::string ProfileManager::WorkingFile() const
{
    return WorkingFilePath(documentsFolder_);
}

SwitchResult ProfileManager::SwitchProfile(int target, const ProfileWindows& windows)
{
    // An out-of-range target quietly becomes profile 0 instead of failing.
    if (target < 0 || target >= 3)
        target = 0;
    if (windows.editorOpen && windows.editorOpen()) {
        messages_.ShowMessage(kCloseEditorFirst);
        // Nothing is written to the keyboard while an editor is open.
        return {SwitchOutcome::EditorOpen, 1};
    }
    if (windows.unappliedChanges && windows.unappliedChanges() && !questionGuard_) {
        // The Apply that Yes runs lets other window events through: no second question meanwhile.
        questionGuard_ = true;
        if (messages_.Ask(texts_.Text("IDS_PROFILE_SELECT_PROMPT")) == model::Answer::Yes) {
            if (windows.apply)
                windows.apply();
        } else {
            // On No, the working file is reloaded, dropping the edits, only if the keyboard
            // reports an active profile.
            bool known = false;
            OnKeyboard(windows, [&] { known = keyboard_.Active().ReadActiveProfile() >= 0; });
            if (known)
                ReloadWorkingFile();
            if (windows.dropUnapplied)
                windows.dropUnapplied();
        }
    }
    // Reset on every path that reaches this line, including when no question was asked.
    questionGuard_ = false;
    int written = device::kDeviceOk;
    OnKeyboard(windows, [&] { written = keyboard_.Active().WriteActiveProfile(target); });
    // Zero or a negative result means the keyboard did not take the profile; that code is returned
    // and profileChosen is not called.
    if (written <= 0)
        return {SwitchOutcome::NotTaken, written};
    if (windows.profileChosen)
        windows.profileChosen(target);
    return {};
}

void ProfileManager::ReloadWorkingFile()
{
    std::lock_guard lock(working_.lock);
    // Cleared and loaded under one lock, so other users of working_ never see it half loaded.
    ClearProfileData(working_);
    if (!LoadProfileFile(WorkingFile(), working_))
        CreateDefaultProfileData(working_);
}

ReloadResult ProfileManager::ReloadFromKeyboard()
{
    ReloadResult result;
    WorkingFolder(documentsFolder_);
    const std::string file = WorkingFile();
    if (keyboard_.Commands().Link().ReadsAbandoned()) {
        result.read.failedStep = KeyboardReadStep::ActiveProfile;  // quitting: not read at all
    } else if (keyboard_.Active().ReadActiveProfile() >= 0) {
        // The file's G-key assignments are read before the file is overwritten and are passed on
        // so that they are kept; the pointer is null when the file has none.
        const std::optional<GKeyAssignments> kept = GKeyAssignmentsOfFile(file);
        result.read = keyboard_.Transfer().ReadKeyboardToFile(file, MacroNamePrefix(texts_), kept ? &*kept : nullptr);
        result.fromKeyboard = result.read.Succeeded();
    } else {
        result.read.failedStep = KeyboardReadStep::ActiveProfile;
    }
    // Reloads whatever the outcome, so working_ matches the file even after a failed or skipped
    // read.
    ReloadWorkingFile();
    keyboard_.Transfer().TakeAsApplied(working_, applied_);
    return result;
}

}  // namespace tavrin::profiles
