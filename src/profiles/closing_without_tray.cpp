/*
 * Stores the answer to closing without a tray as the word "keep" or "end" and reads it back; Ask
 * is written as an empty entry.
 */
#include "profiles/closing_without_tray.h"

namespace tavrin::profiles {
namespace {

constexpr const char* kKeep = "keep";
constexpr const char* kEnd = "end";

}  // namespace

ClosingWithoutTray RememberedClosingWithoutTray(const FrameworkSettings& settings)
{
    const std::string stored = settings.GetSetting(kWithoutTraySection, kWithoutTrayEntry, "");
    if (stored == kKeep)
        return ClosingWithoutTray::KeepRunning;
    if (stored == kEnd)
        return ClosingWithoutTray::End;
    // Any other stored text, an empty entry included, reads as Ask, so the user is asked again.
    return ClosingWithoutTray::Ask;
}

bool RememberClosingWithoutTray(FrameworkSettings& settings, ClosingWithoutTray answer)
{
    if (answer == ClosingWithoutTray::Ask)
        return settings.WriteSetting(kWithoutTraySection, kWithoutTrayEntry, "");
    return settings.WriteSetting(
        kWithoutTraySection, kWithoutTrayEntry, answer == ClosingWithoutTray::KeepRunning ? kKeep : kEnd);
}

}  // namespace tavrin::profiles
