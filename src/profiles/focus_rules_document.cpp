/*
 * Keeps the rules file's text and its parse in step. Each edit builds a new text by replacing,
 * inserting or removing whole lines through WithLine, then reparses it in Take, so
 * parsed_.ruleLines and otherwiseLine always give line numbers in text_. Rules are addressed by
 * their position in ruleLines, and those positions are recomputed after every edit. start_ holds
 * the text as loaded or last saved, and Modified compares against it.
 */
#include "profiles/focus_rules_document.h"

#include <algorithm>

namespace tavrin::profiles {

FocusRulesDocument::FocusRulesDocument(const std::optional<std::string>& text)
{
    Take(text.value_or(FormatFocusRules({})));
    // Set after Take, so a document that starts from the default explanation does not count as
    // modified.
    start_ = text_;
}

void FocusRulesDocument::Take(std::string text)
{
    text_ = std::move(text);
    // Reparsing after each change keeps ruleLines and otherwiseLine pointing at lines of the new
    // text.
    parsed_ = ParseFocusRules(text_);
}

bool FocusRulesDocument::TakeIfFits(std::string text)
{
    // The program reads no larger rules file: one that grew past it would lose every rule.
    if (text.size() > kFocusRulesFileLimit)
        return false;
    Take(std::move(text));
    return true;
}

std::string_view FocusRulesDocument::LineAt(std::size_t number) const
{
    std::string_view text = text_;
    for (std::size_t current = 1; !text.empty(); ++current) {
        // find gives npos when no '\n' is left; min clamps it to the size, so a last line without
        // a line end is taken whole.
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (current == number)
            return text.substr(0, end);
        // Skips the line and its '\n'. On a last line without one, min stops at the size and the
        // loop ends; number 0 or a number past the end gives an empty view.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return {};
}

bool FocusRuleWritable(const FocusRule& rule)
{
    if (rule.profile < 0 || rule.profile > 2)
        return false;
    const std::string line = FocusRuleLine(rule);
    if (line.size() > kFocusRuleLineLimit || line.find_first_of("\n\r") != std::string::npos)
        return false;
    std::string problem;
    // The round trip is the test: a line that parses to anything other than an equal rule, or not
    // at all, is refused.
    const std::optional<FocusRule> back = ParseFocusRuleLine(line, problem);
    return back && *back == rule;
}

bool FocusRulesDocument::Add(const FocusRule& rule)
{
    if (!FocusRuleWritable(rule) || parsed_.rules.rules.size() >= kFocusRuleCountLimit)
        return false;
    // Before "otherwise", which a person reads as the last word; at the end when there is none.
    const std::size_t before = parsed_.otherwiseLine;
    // otherwiseLine 0 means no otherwise line counts, and WithLine with 0 appends at the end.
    if (before == 0)
        return TakeIfFits(WithLine(text_, 0, FocusRuleLine(rule)));
    const std::string otherwise(LineAt(before));
    return TakeIfFits(WithLine(text_, before, FocusRuleLine(rule) + "\n" + otherwise));
}

bool FocusRulesDocument::Replace(std::size_t index, const FocusRule& rule)
{
    if (index >= parsed_.ruleLines.size() || !FocusRuleWritable(rule))
        return false;
    return TakeIfFits(WithLine(text_, parsed_.ruleLines[index], FocusRuleLine(rule)));
}

bool FocusRulesDocument::Remove(std::size_t index)
{
    if (index >= parsed_.ruleLines.size())
        return false;
    // Removing a line cannot make the text larger, so the size check is not needed.
    Take(WithLine(text_, parsed_.ruleLines[index], std::nullopt));
    return true;
}

bool FocusRulesDocument::Move(std::size_t index, int step)
{
    if (index >= parsed_.ruleLines.size() || (step != -1 && step != 1) || (step < 0 && index == 0)
        || (step > 0 && index + 1 >= parsed_.ruleLines.size()))
        return false;
    const std::size_t other = step < 0 ? index - 1 : index + 1;
    const std::string first(LineAt(parsed_.ruleLines[index]));
    const std::string second(LineAt(parsed_.ruleLines[other]));
    // The two lines trade places, each as it was written.
    Take(WithLine(WithLine(text_, parsed_.ruleLines[index], second), parsed_.ruleLines[other], first));
    return true;
}

bool FocusRulesDocument::SetOtherwise(std::optional<int> profile)
{
    if (profile && (*profile < 0 || *profile > 2))
        return false;
    const std::string line = "otherwise = " + (profile ? std::to_string(*profile + 1) : std::string("leave"));
    // With no otherwise line counting, otherwiseLine is 0 and the line is appended. Profile 0 is
    // written as "1".
    Take(WithLine(text_, parsed_.otherwiseLine, line));
    return true;
}

}  // namespace tavrin::profiles
