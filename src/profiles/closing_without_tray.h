// What closing the window does on a desktop that shows no tray: the program cannot hide in an
// icon there, so the user is asked once whether it keeps running without one or ends, and the
// answer is remembered.
#pragma once

#include "profiles/settings_store.h"

namespace tavrin::profiles {

enum class ClosingWithoutTray { Ask, KeepRunning, End };

inline constexpr const char* kWithoutTraySection = "TRAY";
inline constexpr const char* kWithoutTrayEntry = "WithoutTray";

// The remembered answer; Ask while there is none (or the stored one is not understood).
ClosingWithoutTray RememberedClosingWithoutTray(const FrameworkSettings& settings);
// Stores the answer ("keep" or "end"); false when the settings file was not written.
bool RememberClosingWithoutTray(FrameworkSettings& settings, ClosingWithoutTray answer);

}  // namespace tavrin::profiles
