// Which profile the keyboard runs: 0 to 2 the user profiles, 3 or more its default mode, -1
// unknown. Almost every operation on the current profile asks the keyboard first.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "device/device_commands.h"
#include "device/device_memory.h"

namespace tavrin::profiles {

inline constexpr int kUnknownProfile = -1;
inline constexpr int kDefaultModeProfile = 3;

inline constexpr int kUserProfileCount = 3;

// Whether the keyboard's active profile is one of the three user profiles, or its default mode.
constexpr bool IsUserProfile(int active)
{
    return active >= 0 && active < kUserProfileCount;
}
constexpr bool IsDefaultMode(int active)
{
    return active >= kDefaultModeProfile;
}
// The user profile whose keys the window shows: profile 1 in the default mode or while the
// keyboard's profile is not known.
constexpr int ProfileShownFor(int active)
{
    return IsUserProfile(active) ? active : 0;
}

using SettingsMirror = std::array<std::uint8_t, device::kSettingsAreaSize>;

class ActiveProfile {
public:
    // Told after every successful read whether the working-mode label shows (the keyboard runs its
    // default mode); the window then repaints.
    using WorkingModeObserver = std::function<void(bool shown)>;

    explicit ActiveProfile(device::DeviceCommands& commands)
        : commands_(commands)
    {
    }

    void SetWorkingModeObserver(WorkingModeObserver observer);

    // Reads the active-profile byte from the keyboard. -1 when any read of the sequence (identity,
    // the three settings records, the closing end command) fails: the mirror, the label and the
    // stored value then keep what was last known, never a guess.
    int ReadActiveProfile();
    // Makes a profile active on the keyboard and returns the profile write's device result (the
    // record reads before it only refresh the mirror). A negative profile sends nothing and gives
    // -201. The stored value takes the new profile exactly when the keyboard took it.
    int WriteActiveProfile(int profile);

    // The last profile the keyboard reported or took.
    int Value() const { return value_.load(); }
    // Set to unknown at start-up and when the keyboard is removed.
    void SetUnknown() { value_.store(kUnknownProfile); }
    SettingsMirror Mirror() const;

private:
    // Reads the three settings records into `records`, then sends the end command; the first
    // failure, or 1. A read of its own stops at the next record once reads are abandoned (quitting);
    // the read before a write goes on, as the write does.
    int ReadRecords(SettingsMirror& records, bool forAWrite);

    device::DeviceCommands& commands_;
    std::atomic<int> value_{kUnknownProfile};
    mutable std::mutex mutex_;  // the mirror and the observer: the window thread and the presence worker both read
    SettingsMirror mirror_{};
    WorkingModeObserver observer_;
};

}  // namespace tavrin::profiles
