#include "profiles/focus_follower.h"

#include <algorithm>

namespace tavrin::profiles {

FollowDecision FocusFollower::OnFocus(
    const FocusedApplication& application, TimePoint now, int keyboardProfile, const FollowObstacles& obstacles)
{
    // A new application in front ends whatever the keyboard's own switch held.
    keyboardHolds_ = false;
    const bool inBurst = lastFocus_ && now - *lastFocus_ < kFocusBurstWindow;
    lastFocus_ = now;
    if (inBurst || held_) {
        held_ = application;
        due_ = now + kFocusBurstWindow;
        FollowDecision wait;
        wait.action = FollowDecision::Action::Wait;
        wait.due = *due_;
        return wait;
    }
    application_ = application;
    return Decide(keyboardProfile, obstacles);
}

FollowDecision FocusFollower::OnDue(TimePoint now, int keyboardProfile, const FollowObstacles& obstacles)
{
    if (!held_ || !due_)
        return {};
    if (now < *due_) {
        FollowDecision wait;
        wait.action = FollowDecision::Action::Wait;
        wait.due = *due_;
        return wait;
    }
    application_ = std::move(held_);
    held_.reset();
    due_.reset();
    return Decide(keyboardProfile, obstacles);
}

FollowDecision FocusFollower::Retry(int keyboardProfile, const FollowObstacles& obstacles)
{
    if (!application_ || held_ || keyboardHolds_)
        return {};
    return Decide(keyboardProfile, obstacles);
}

void FocusFollower::WriteFailed(int profile)
{
    if (const auto found = std::find(written_.begin(), written_.end(), profile); found != written_.end())
        written_.erase(found);
}

void FocusFollower::OnKeyboardProfile(int profile)
{
    // The window reads the profile after each change it hears of, and may read the last of several
    // writes only: the writes before it are then reported no more.
    if (const auto found = std::find(written_.begin(), written_.end(), profile); found != written_.end()) {
        written_.erase(written_.begin(), found + 1);
        return;
    }
    // Only a profile that differs from what the rules want is a choice to respect.
    if (choice_ && choice_->profile && *choice_->profile != profile)
        keyboardHolds_ = true;
}

FollowDecision FocusFollower::Decide(int keyboardProfile, const FollowObstacles& obstacles)
{
    choice_ = ChooseProfile(rules_, *application_);
    FollowDecision decision;
    if (!choice_->profile || *choice_->profile == keyboardProfile)
        return decision;
    decision.profile = *choice_->profile;
    decision.action = FollowDecision::Action::Blocked;
    if (obstacles.editorOpen)
        decision.reason = FollowReason::EditorOpen;
    else if (obstacles.keyboardBusy)
        decision.reason = FollowReason::KeyboardBusy;
    else if (obstacles.editsWaiting && *obstacles.editsWaiting != decision.profile)
        decision.reason = FollowReason::EditsWaiting;
    else
        decision.action = FollowDecision::Action::Write;
    return decision;
}

}  // namespace tavrin::profiles
