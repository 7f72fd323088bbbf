// The decisions of following the application in front with the keyboard's profile. The window
// tells it every focus change, every profile the keyboard reports, and what stands in the way; it
// answers whether to write a profile now, to wait for a burst of focus changes to settle, or why
// it did not switch. It holds no clock of its own and does nothing itself.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "profiles/focus_rules.h"

namespace tavrin::profiles {

// Focus changes this close to the one before are a burst: only the last one is followed, once the
// burst has settled for as long.
inline constexpr std::chrono::milliseconds kFocusBurstWindow{150};

// What keeps the profile from being written now.
struct FollowObstacles {
    bool editorOpen = false;          // the key editor or the profile dialog
    bool keyboardBusy = false;        // an Apply or a restore runs
    std::optional<int> editsWaiting;  // the profile (0-2) whose edits are not applied yet
};

enum class FollowReason {
    None,
    EditorOpen,
    KeyboardBusy,
    EditsWaiting,  // unapplied edits in another profile than the rule's
};

struct FollowDecision {
    enum class Action {
        Nothing,  // no rule asks for a change, or the keyboard already runs the profile
        Write,    // make `profile` active
        Wait,     // a burst: ask again at `due`
        Blocked,  // `reason` says why `profile` was not written; asked again by Retry
    };
    Action action = Action::Nothing;
    int profile = 0;
    FollowReason reason = FollowReason::None;
    std::chrono::steady_clock::time_point due{};
    bool operator==(const FollowDecision&) const = default;
};

class FocusFollower {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit FocusFollower(FocusRules rules = {})
        : rules_(std::move(rules))
    {
    }
    // New rules apply to the application in front at the next decision (Retry asks at once).
    void SetRules(FocusRules rules) { rules_ = std::move(rules); }
    const FocusRules& Rules() const { return rules_; }

    // Another application came to the front at `now`; `keyboardProfile` is the profile the
    // keyboard runs (0-2, or anything else for its default mode).
    FollowDecision OnFocus(
        const FocusedApplication& application, TimePoint now, int keyboardProfile, const FollowObstacles& obstacles);
    // The time a Wait named has come.
    FollowDecision OnDue(TimePoint now, int keyboardProfile, const FollowObstacles& obstacles);
    // What stood in the way may be gone (the editor closed, an Apply ended), or the rules changed:
    // the application in front is followed again, unless the keyboard's own switch holds.
    FollowDecision Retry(int keyboardProfile, const FollowObstacles& obstacles);

    // The window writes `profile`: the keyboard's report of it is no switch of its own. Writes may
    // follow each other faster than the keyboard reports them; each report takes one.
    void Written(int profile) { written_.push_back(profile); }
    // A write that failed, so no report of it will come.
    void WriteFailed(int profile);
    // The keyboard says it runs `profile`. Unless that is what was written, someone switched on the
    // keyboard (or with tavrinctl): that choice holds until the focus changes again.
    void OnKeyboardProfile(int profile);

    // What the last decision followed: the application and the rule that chose (none: otherwise).
    const std::optional<FocusedApplication>& Application() const { return application_; }
    const std::optional<FocusChoice>& Choice() const { return choice_; }
    bool KeyboardHolds() const { return keyboardHolds_; }

private:
    FollowDecision Decide(int keyboardProfile, const FollowObstacles& obstacles);

    FocusRules rules_;
    std::optional<FocusedApplication> application_;
    std::optional<FocusChoice> choice_;
    std::optional<TimePoint> lastFocus_;
    std::optional<FocusedApplication> held_;  // the last change of a burst, not yet followed
    std::optional<TimePoint> due_;
    std::vector<int> written_;  // written, their reports not yet come
    bool keyboardHolds_ = false;
};

}  // namespace tavrin::profiles
