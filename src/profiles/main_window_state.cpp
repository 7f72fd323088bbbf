#include "profiles/main_window_state.h"

#include <utility>

namespace tavrin::profiles {

DefaultsPlan PlanDefaults(int active, bool lightingPanelOpen)
{
    DefaultsPlan plan;
    if (IsDefaultMode(active))
        return plan;
    if (!IsUserProfile(active)) {
        // Guessing a profile would reset keys the user never meant to lose.
        plan.step = DefaultsPlan::Step::ActiveUnknown;
        return plan;
    }
    plan.step = DefaultsPlan::Step::Ask;
    plan.profile = active;
    plan.restoreLighting = lightingPanelOpen;
    return plan;
}

KeyboardChangeReads ReadsAfterReturn(KeyboardReturn event, bool editsPending, std::optional<model::Answer> answer)
{
    // After a lock or sleep the keyboard is most likely as it was: asking then would only be in the
    // way, so the edits simply stay.
    if (event == KeyboardReturn::SessionBack && editsPending)
        answer = model::Answer::No;
    return ReadsAfterKeyboardChange(kAllKeyboardChanges, editsPending, answer);
}

bool MainWindowState::SetActive(int active)
{
    const int before = active_;
    active_ = active;
    return before != active;
}

std::optional<int> MainWindowState::MarkedProfileButton() const
{
    if (!IsUserProfile(active_))
        return std::nullopt;
    return active_;
}

std::optional<MainWindowState::LightingRead> MainWindowState::AskLightingRead(LightingRead read, bool panelLaidOut)
{
    if (waitingLighting_) {
        read.withKeyColours = read.withKeyColours || waitingLighting_->withKeyColours;
        read.rebuildMarks = read.rebuildMarks || waitingLighting_->rebuildMarks;
    }
    if (!panelLaidOut) {
        waitingLighting_ = read;
        return std::nullopt;
    }
    waitingLighting_.reset();
    return read;
}

std::optional<MainWindowState::LightingRead> MainWindowState::TakeWaitingLightingRead()
{
    return std::exchange(waitingLighting_, std::nullopt);
}

}  // namespace tavrin::profiles
