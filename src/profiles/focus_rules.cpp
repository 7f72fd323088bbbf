/*
 * Reads and writes the focus rules file, and picks a profile for the application in front.
 * ParseFocusRules splits the text into lines and skips blanks and '#' comments. It hands each rule
 * line to ParseFocusRuleLine and collects problems under 1-based line numbers rather than
 * stopping. FormatFocusRules writes rules back in the same syntax, with profiles shown as 1-3.
 * ChooseProfile tries the rules in order through MatchesPattern, and WithLine edits one line of a
 * file's text while keeping the others as written.
 */
#include "profiles/focus_rules.h"

#include <algorithm>

#include "profiles/settings_store.h"

namespace tavrin::profiles {

namespace {

// Only A-Z fold, so case is ignored for ASCII letters alone and other bytes must match exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Carriage returns are stripped with the blanks, so a file with CRLF endings parses like one with
// LF.
std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "1", "2" or "3" → 0-2.
std::optional<int> ProfileOfWord(std::string_view word)
{
    // Stored profiles count from 0: "2" gives 1.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '3')
        return word[0] - '1';
    return std::nullopt;
}

bool StartsWithWord(std::string_view line, std::string_view word, std::string_view& rest)
{
    // The word must be followed by a space, tab or '=', so "application = 1" is no "app" rule, and
    // a bare word with nothing after it fails.
    if (line.size() <= word.size() || line.substr(0, word.size()) != word
        || (line[word.size()] != ' ' && line[word.size()] != '\t' && line[word.size()] != '='))
        return false;
    rest = line.substr(word.size());
    return true;
}

}  // namespace

std::string FocusRulesPath(const std::string& configFolder)
{
    return configFolder + "/" + kSettingsCompany + "/" + kFocusRulesFileName;
}

bool MatchesPattern(std::string_view pattern, std::string_view text)
{
    // Greedy with a return to the last star: each star's run grows one character at a time, so
    // the work is bounded by the product of the lengths.
    std::size_t p = 0, t = 0;
    std::optional<std::size_t> star;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes no characters; the text position it started at is kept for
            // backtracking.
            star = p++;
            starText = t;
        } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
            ++p;
            ++t;
        } else if (star) {
            p = *star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::optional<FocusRule> ParseFocusRuleLine(std::string_view line, std::string& problem)
{
    line = Trimmed(line);
    FocusRule rule;
    std::string_view rest;
    if (StartsWithWord(line, "app", rest)) {
        rule.field = FocusRule::Field::AppId;
    } else if (StartsWithWord(line, "title", rest)) {
        rule.field = FocusRule::Field::Title;
    } else {
        problem = "a rule starts with \"app\", \"title\" or \"otherwise\"";
        return std::nullopt;
    }
    // The pattern may hold '=' (a title may): the profile follows the last one.
    const std::size_t equals = rest.rfind('=');
    if (equals == std::string_view::npos) {
        problem = "no \"= PROFILE\" at the end";
        return std::nullopt;
    }
    // "title Foo = Bar = 2" gives the pattern "Foo = Bar" and profile 1.
    const std::string_view pattern = Trimmed(rest.substr(0, equals));
    const std::optional<int> profile = ProfileOfWord(Trimmed(rest.substr(equals + 1)));
    // The pattern is checked before the profile, so a line with both wrong reports the missing
    // pattern.
    if (pattern.empty()) {
        problem = "no application id or title to match";
        return std::nullopt;
    }
    if (!profile) {
        problem = "the profile is 1, 2 or 3";
        return std::nullopt;
    }
    rule.pattern = std::string(pattern);
    rule.profile = *profile;
    return rule;
}

ParsedFocusRules ParseFocusRules(std::string_view text)
{
    ParsedFocusRules parsed;
    if (text.size() > kFocusRulesFileLimit) {
        parsed.problems.push_back({0, "the file is larger than any rules file (256 KiB)"});
        text = text.substr(0, kFocusRulesFileLimit);
    }
    std::size_t number = 0;
    bool otherwiseSeen = false;
    while (!text.empty()) {
        ++number;
        // A last line with no newline ends at the text's end, and the capped remove_prefix then
        // empties the text; a trailing newline makes no extra line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // The length is checked on the untrimmed line, after the comment check, so long comments
        // and blank lines raise no problem.
        if (raw.size() > kFocusRuleLineLimit) {
            parsed.problems.push_back({number, "longer than 1024 characters"});
            continue;
        }
        std::string_view rest;
        // A bare "otherwise" fails StartsWithWord and falls through to ParseFocusRuleLine, which
        // reports it as a bad rule start.
        if (StartsWithWord(line, "otherwise", rest)) {
            rest = Trimmed(rest);
            const std::string_view value
                = rest.empty() || rest[0] != '=' ? std::string_view() : Trimmed(rest.substr(1));
            const std::optional<int> profile = ProfileOfWord(value);
            // "leave" leaves the profile empty, so no rule matching keeps the keyboard's profile.
            if (!profile && value != "leave") {
                parsed.problems.push_back(
                    {number, "\"otherwise\" is followed by \"= 1\", \"= 2\", \"= 3\" or \"= leave\""});
                continue;
            }
            // A later "otherwise" overrides the earlier one, and the problem is still noted.
            if (otherwiseSeen)
                parsed.problems.push_back({number, "a second \"otherwise\": this one counts"});
            otherwiseSeen = true;
            parsed.rules.otherwise = profile;
            parsed.otherwiseLine = number;
            continue;
        }
        std::string problem;
        std::optional<FocusRule> rule = ParseFocusRuleLine(line, problem);
        if (!rule) {
            parsed.problems.push_back({number, problem});
            continue;
        }
        if (parsed.rules.rules.size() >= kFocusRuleCountLimit) {
            parsed.problems.push_back({number, "more than 1000 rules: the rest are left out"});
            // The loop stops here, so lines after it, an "otherwise" included, are not read.
            break;
        }
        parsed.rules.rules.push_back(std::move(*rule));
        // ruleLines runs in step with rules.rules: the same index gives a rule's line number.
        parsed.ruleLines.push_back(number);
    }
    return parsed;
}

// Numbers lines from 1 as ParseFocusRules does; that line becomes `line`, or is dropped when
// `line` is empty, and number 0 appends `line` at the end. Every kept line ends in '\n': "a\nb",
// number 2, "c" gives "a\nc\n". A number past the last line changes nothing.
std::string WithLine(std::string_view text, std::size_t number, const std::optional<std::string>& line)
{
    std::string result;
    result.reserve(text.size() + (line ? line->size() + 1 : 0));
    std::size_t current = 0;
    while (!text.empty()) {
        ++current;
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (current != number)
            result.append(text.substr(0, end)).append("\n");
        else if (line)
            result.append(*line).append("\n");
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    if (number == 0 && line)
        result.append(*line).append("\n");
    return result;
}

std::string FocusRuleLine(const FocusRule& rule)
{
    // Profiles go back to the file's 1-3.
    return std::string(rule.field == FocusRule::Field::AppId ? "app " : "title ") + rule.pattern + " = "
        + std::to_string(rule.profile + 1);
}

std::string FormatFocusRules(const FocusRules& rules)
{
    std::string text = "# Which profile the keyboard runs while an application is in front. The first rule that\n"
                       "# matches chooses; '*' stands for any run of characters, and case does not matter.\n"
                       "#   app APPLICATION-ID = PROFILE    (Wayland app id or X11 WM_CLASS)\n"
                       "#   title WINDOW-TITLE = PROFILE\n"
                       "#   otherwise = PROFILE | leave\n";
    for (const FocusRule& rule : rules.rules)
        text += FocusRuleLine(rule) + "\n";
    text += "otherwise = ";
    // An empty otherwise is written as "leave", which the parser reads back as empty, so every
    // formatted text ends with an otherwise line.
    text += rules.otherwise ? std::to_string(*rules.otherwise + 1) : std::string("leave");
    text += "\n";
    return text;
}

FocusChoice ChooseProfile(const FocusRules& rules, const FocusedApplication& application)
{
    for (std::size_t k = 0; k < rules.rules.size(); ++k) {
        const FocusRule& rule = rules.rules[k];
        // The conditional binds looser than ||: an app rule matches the app id or, when there is
        // one, the instance; a title rule only the title.
        const bool matches = rule.field == FocusRule::Field::Title ? MatchesPattern(rule.pattern, application.title)
                                                                   : MatchesPattern(rule.pattern, application.appId)
                || (!application.instance.empty() && MatchesPattern(rule.pattern, application.instance));
        if (matches)
            return {rule.profile, k};
    }
    // No rule matched: the otherwise profile, with no rule index.
    return {rules.otherwise, std::nullopt};
}

}  // namespace tavrin::profiles
