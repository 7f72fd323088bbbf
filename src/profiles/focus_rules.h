// Rules from the application in front to the keyboard's profile: an ordered list of (match,
// profile), where the match is the application's id (a Wayland app id or an X11 WM_CLASS) or its
// window title, each compared without regard to ASCII case, exactly or with '*' standing for any
// run of characters; and the profile to use when no rule matches, or none to leave the keyboard as
// it is. Kept as a small text file that a person can edit:
//
//   app steam_app_* = 2
//   title *Blender* = 3
//   otherwise = 1            (or: otherwise = leave)
//
// A line that cannot be read is reported with its number and skipped; it never stops the rest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::profiles {

// Lines and patterns longer than these are refused: a rules file is a few short lines.
inline constexpr std::size_t kFocusRuleLineLimit = 1024;
inline constexpr std::size_t kFocusRulesFileLimit = 256 * 1024;
inline constexpr std::size_t kFocusRuleCountLimit = 1000;
inline constexpr const char* kFocusRulesFileName = "profile-rules.txt";
// Where the rules are kept: beside the program's settings in `configFolder` (~/.config).
std::string FocusRulesPath(const std::string& configFolder);

struct FocusedApplication {
    std::string appId;  // Wayland app id or X11 WM_CLASS's class part; may be empty
    std::string title;
    std::string instance;  // X11 WM_CLASS's instance part, which app rules match as well
    bool operator==(const FocusedApplication&) const = default;
};

struct FocusRule {
    enum class Field { AppId, Title };
    Field field = Field::AppId;
    std::string pattern;
    int profile = 0;  // 0-2 (profile 1-3)
    bool operator==(const FocusRule&) const = default;
};

struct FocusRules {
    std::vector<FocusRule> rules;
    std::optional<int> otherwise;  // 0-2; none: the keyboard is left as it is
    bool operator==(const FocusRules&) const = default;
};

struct FocusRuleProblem {
    std::size_t line = 0;  // from 1
    std::string message;
};

struct ParsedFocusRules {
    FocusRules rules;
    std::vector<FocusRuleProblem> problems;
    // Where each rule and the "otherwise" that counts stand (line numbers from 1), so that a tool
    // can change one line and keep the rest of a file a person wrote.
    std::vector<std::size_t> ruleLines;
    std::size_t otherwiseLine = 0;
};

ParsedFocusRules ParseFocusRules(std::string_view text);
// A rule as its line in the file says it ("app steam_app_* = 2").
std::string FocusRuleLine(const FocusRule& rule);
// The file for `rules`, with a short explanation at the top; parses back to `rules`.
std::string FormatFocusRules(const FocusRules& rules);
// One rule's line; false with `problem` as ParseFocusRules would say it.
std::optional<FocusRule> ParseFocusRuleLine(std::string_view line, std::string& problem);
// `text` with line `number` (from 1) replaced by `line`, or removed when `line` is none; appended
// at the end when `number` is 0.
std::string WithLine(std::string_view text, std::size_t number, const std::optional<std::string>& line);

// Whether `text` matches `pattern` ('*' any run, ASCII case ignored), in time proportional to
// their lengths' product at most.
bool MatchesPattern(std::string_view pattern, std::string_view text);

struct FocusChoice {
    std::optional<int> profile;       // none: leave the keyboard as it is
    std::optional<std::size_t> rule;  // the rule that chose, by position; none for "otherwise"
    bool operator==(const FocusChoice&) const = default;
};
FocusChoice ChooseProfile(const FocusRules& rules, const FocusedApplication& application);

}  // namespace tavrin::profiles
