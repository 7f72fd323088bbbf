// The rules file as the rules dialog edits it: rules are added, changed, removed and moved one line
// at a time, so that a person's comments, blank lines and lines that cannot be read stay where they
// were. A file that does not exist yet starts with the explanation of its lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profiles/focus_rules.h"

namespace tavrin::profiles {

class FocusRulesDocument {
public:
    // `text` as read from the file; none when there is no file yet.
    explicit FocusRulesDocument(const std::optional<std::string>& text);

    const std::string& Text() const { return text_; }
    const ParsedFocusRules& Parsed() const { return parsed_; }
    const FocusRules& Rules() const { return parsed_.rules; }
    // Whether the text differs from what it started as.
    bool Modified() const { return text_ != start_; }
    // The text as saved: what is now there counts as unchanged.
    void Saved() { start_ = text_; }

    // Each is false, with nothing changed, when the rule cannot be written as one line that reads
    // back as the same rule, when there are as many rules as a file may hold or the file would grow
    // larger than one may be, or when `index` or the move goes past the list.
    bool Add(const FocusRule& rule);
    bool Replace(std::size_t index, const FocusRule& rule);
    bool Remove(std::size_t index);
    // Swaps rule `index` with the one before (`step` -1) or after (+1).
    bool Move(std::size_t index, int step);
    // `profile` 0-2, or none to leave the keyboard as it is; false for any other profile.
    bool SetOtherwise(std::optional<int> profile);

private:
    void Take(std::string text);
    // Takes `text` unless it is larger than a rules file may be.
    bool TakeIfFits(std::string text);
    // Line `number` (from 1) as it stands in the text, without its line end.
    std::string_view LineAt(std::size_t number) const;

    std::string start_;
    std::string text_;
    ParsedFocusRules parsed_;
};

// Whether `rule` can stand as a line of the file and reads back as the same rule: a pattern of one
// line, without spaces at its ends, within the line limit.
bool FocusRuleWritable(const FocusRule& rule);

}  // namespace tavrin::profiles
