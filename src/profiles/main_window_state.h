// What the main window shows and decides, kept apart from any window: which profile its keys and
// lighting belong to, whether edits wait for Apply, the key-click mode, whether the lighting must
// be read again, and the plans of its commands. The window renders this state and forwards what
// the user does to it; the keyboard traffic the plans call for runs on the window's keyboard worker.
#pragma once

#include <cstdint>
#include <optional>

#include "model/user_messages.h"
#include "profiles/active_profile.h"
#include "profiles/keyboard_changes.h"

namespace tavrin::profiles {

// The switch button's label in each key-click mode (language keys).
inline constexpr const char* kSwitchToColourKeysText = "IDS_MAIN_SWITCH_TO_COLOUR_KEYS";
inline constexpr const char* kSwitchToFunctionKeysText = "IDS_MAIN_SWITCH_TO_FUNCTION_KEYS";

// What the Defaults command does once the active profile was read.
struct DefaultsPlan {
    enum class Step {
        Nothing,        // the default mode: there is no profile to reset
        ActiveUnknown,  // the active profile could not be read: nothing is changed, the user is told
        Ask,            // ask, and on Yes clear `profile` and apply
    };
    Step step = Step::Nothing;
    int profile = -1;
    // The lighting's defaults too: only while the lighting panel is open.
    bool restoreLighting = false;
    bool operator==(const DefaultsPlan&) const = default;
};
DefaultsPlan PlanDefaults(int active, bool lightingPanelOpen);

// The times the keyboard may have changed behind the window.
enum class KeyboardReturn {
    KeyboardCame,  // plugged in (again), or it asked for everything to be read again
    SessionBack    // an unlock, a resume from sleep, or a clock that was set
};
// What is read again. Unapplied edits are never replaced unasked: after the keyboard came the user
// is asked first (`reads.ask`, then again with the answer); after the session
// came back the edits stay and only which profile runs, and its lighting, are read.
KeyboardChangeReads ReadsAfterReturn(
    KeyboardReturn event, bool editsPending, std::optional<model::Answer> answer = std::nullopt);

// Language keys of the window's failures.
inline constexpr const char* kActiveUnknownText = "IDS_MAIN_ACTIVE_UNKNOWN";
inline constexpr const char* kOpenFailedText = "IDS_MAIN_OPEN_FAILED";
inline constexpr const char* kDefaultModeKeysText = "IDS_MAIN_DEFAULT_MODE_KEYS";
inline constexpr const char* kDefaultsActiveUnknownText = "IDS_MAIN_DEFAULTS_ACTIVE_UNKNOWN";
inline constexpr const char* kLanguageNotStoredText = "IDS_MAIN_LANGUAGE_NOT_STORED";
inline constexpr const char* kBackupFailedText = "IDS_MAIN_BACKUP_FAILED";
inline constexpr const char* kProfileNotTakenText = "IDS_MAIN_PROFILE_NOT_TAKEN";
inline constexpr const char* kReadFromWorkingFileText = "IDS_MAIN_READ_FROM_WORKING_FILE";

class MainWindowState {
public:
    // The keyboard's active profile as last read or taken; true when the profile shown changed
    // (its keys, its lighting and the marked button are then drawn afresh).
    bool SetActive(int active);
    int Active() const { return active_; }
    int ShownProfile() const { return ProfileShownFor(active_); }
    bool DefaultMode() const { return IsDefaultMode(active_); }
    // The "Default mode active" label shows exactly while the keyboard runs its default mode.
    bool ShowsWorkingModeLabel() const { return DefaultMode(); }
    // The profile button marked: none in the default mode or while unknown.
    std::optional<int> MarkedProfileButton() const;

    // Edits of the working copy wait for Apply; the Apply button is enabled exactly then.
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // A key click toggles the key's colour-key flag (true) or opens its editor (false).
    bool KeySelectMode() const { return keySelectMode_; }
    void ToggleKeySelectMode() { keySelectMode_ = !keySelectMode_; }
    // The switch button's label: the language key of the other mode.
    const char* SwitchModeLabel() const { return keySelectMode_ ? kSwitchToFunctionKeysText : kSwitchToColourKeysText; }

    // The lighting is shown only by the panel: a read asked for while it is not laid out waits,
    // merged with any other, until it is.
    struct LightingRead {
        bool withKeyColours = false;
        bool rebuildMarks = false;
        bool operator==(const LightingRead&) const = default;
    };
    std::optional<LightingRead> AskLightingRead(LightingRead read, bool panelLaidOut);
    // The read that waited, once the panel is laid out; nothing when none did.
    std::optional<LightingRead> TakeWaitingLightingRead();

private:
    int active_ = kUnknownProfile;
    bool modified_ = false;
    bool keySelectMode_ = false;
    std::optional<LightingRead> waitingLighting_ = LightingRead{true, false};
};

}  // namespace tavrin::profiles
