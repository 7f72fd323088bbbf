/*
 * Runs `tavrinctl rules`: each call reads the rules file (or, when it is missing, the text an
 * empty rules file would have), parses it once, and then prints, checks or rewrites it. Changes
 * are made on the text that was read, one line at a time through profiles::WithLine, at the line
 * positions the parse recorded, and the result replaces the file through an atomic write. Listing,
 * checking and any refused argument write nothing. Every failure goes through Fail with kBadUsage,
 * and rule numbers shown to the user start at 1 while the parsed vectors start at 0.
 */
#include "cli/rules_command.h"

#include <iostream>
#include <optional>

#include "cli/command_results.h"
#include "platform/atomic_file.h"
#include "platform/user_folders.h"
#include "profiles/focus_rules.h"

namespace tavrin::cli {

const char* const kRulesUsage
    = "rules [add app|title PATTERN N | remove N | otherwise N|leave | --check APP_ID [TITLE]]";
const char* const kRulesDetails
    = "Without arguments lists the rules, numbered, then what applies when none matches. While the program\n"
      "runs, the keyboard switches to a rule's profile when a matching application comes to the front\n"
      "(on X11, on Wayland compositors that list their windows, such as sway, and on KDE Plasma).\n"
      "PATTERN is an application id (Wayland app id or X11 WM_CLASS) or a window title; '*' stands for\n"
      "any run of characters and case does not matter. add puts a rule last, remove takes rule N out,\n"
      "otherwise sets the profile for applications no rule matches ('leave' keeps the keyboard's).\n"
      "--check says which profile an application id (and window title) gets. The rules are kept in\n"
      "~/.config/Tavrin_Halvern/profile-rules.txt, which may also be edited by hand: a line that cannot\n"
      "be read is reported with its number and left out.";

namespace {

// The empty string is the signal RunRulesCommand checks before anything is read.
std::string RulesPath()
{
    const std::string config = platform::ConfigFolder();
    return config.empty() ? std::string() : profiles::FocusRulesPath(config);
}

// The file's text; none when it cannot be read.
std::optional<std::string> ReadRules(const std::string& path)
{
    // A new file starts with the explanation of its lines.
    if (platform::FileMissing(path))
        return profiles::FormatFocusRules({});
    // A file that cannot be read, or is larger than kFocusRulesFileLimit, gives none, which
    // RunRulesCommand reports without changing anything.
    return platform::ReadWholeFile(path, profiles::kFocusRulesFileLimit);
}

// Problems go to standard error, so standard output carries only the listing; each is escaped for
// display like every text this command prints from the file.
void ReportProblems(const std::string& path, const profiles::ParsedFocusRules& parsed)
{
    for (const profiles::FocusRuleProblem& problem : parsed.problems)
        std::cerr << "tavrinctl: "
                  << model::EscapedForDisplay(
                         path + ":" + std::to_string(problem.line) + ": " + problem.message + " (left out)")
                  << "\n";
}

// The otherwise profile is stored from 0, so a stored 0 reads "profile 1"; no value means the
// keyboard's profile is left alone.
std::string OtherwiseText(const profiles::FocusRules& rules)
{
    return rules.otherwise ? "profile " + std::to_string(*rules.otherwise + 1) : std::string("left as it is");
}

// Lists even when some lines were left out: problems first, then the rules numbered from 1 in
// parsed order, which are the numbers remove takes.
int List(const std::string& path, const profiles::ParsedFocusRules& parsed)
{
    ReportProblems(path, parsed);
    const profiles::FocusRules& rules = parsed.rules;
    for (std::size_t k = 0; k < rules.rules.size(); ++k)
        std::cout << (k + 1) << "  " << model::EscapedForDisplay(profiles::FocusRuleLine(rules.rules[k])) << "\n";
    if (rules.rules.empty())
        std::cout << "No rules.\n";
    std::cout << "Otherwise: " << OtherwiseText(rules) << "\n";
    return kSuccess;
}

int Check(const profiles::ParsedFocusRules& parsed, const std::string& appId, const std::string& title)
{
    // Only the application id and title are matched; the third field is passed empty. Both indices
    // are shown from 1, e.g. rule index 0 choosing profile index 2 prints "profile 3 (rule 1: …)".
    const profiles::FocusChoice choice = profiles::ChooseProfile(parsed.rules, {appId, title, ""});
    if (choice.rule)
        std::cout << "profile " << (*choice.profile + 1) << " (rule " << (*choice.rule + 1) << ": "
                  << model::EscapedForDisplay(profiles::FocusRuleLine(parsed.rules.rules[*choice.rule])) << ")\n";
    else
        std::cout << OtherwiseText(parsed.rules) << " (no rule matches)\n";
    return kSuccess;
}

// The confirmation is printed only after the atomic write succeeded; a failed write returns
// kBadUsage with the reason.
int Write(const std::string& path, const std::string& text, const std::string& said)
{
    std::string error;
    if (!platform::WriteFileAtomically(path, text, error))
        return Fail(kBadUsage, path + ": not written: " + error);
    std::cout << said << "\n";
    return kSuccess;
}

// Digits only and at most four of them, so std::stoul can neither throw nor overflow: "12" and
// "0012" give 12, while "", "+1", "-1" and "12345" give none. Zero is returned here and refused by
// the caller.
std::optional<std::size_t> NumberOf(const std::string& text)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

}  // namespace

int RunRulesCommand(const std::vector<std::string>& arguments)
{
    // Every verb reads and parses the file first, even one that ends in the usage message; remove
    // and otherwise need the parse for their line positions.
    const std::string path = RulesPath();
    if (path.empty())
        return Fail(kBadUsage, "rules: no home folder, so no settings folder to keep the rules in");
    const std::optional<std::string> text = ReadRules(path);
    if (!text)
        return Fail(kBadUsage, path + ": cannot be read, or larger than any rules file");
    const profiles::ParsedFocusRules parsed = profiles::ParseFocusRules(*text);
    if (arguments.empty())
        return List(path, parsed);
    const std::string& verb = arguments[0];
    // The title is optional and empty when left out, e.g. "--check firefox" is matched with no
    // title.
    if (verb == "--check" && (arguments.size() == 2 || arguments.size() == 3))
        return Check(parsed, arguments[1], arguments.size() == 3 ? arguments[2] : std::string());
    if (verb == "add" && arguments.size() == 4) {
        // The operands are joined into the file's own line form, e.g. "add app firefox 2" becomes
        // "app firefox = 2", so it goes through the same parser as a hand-written line.
        const std::string line = arguments[1] + " " + arguments[2] + " = " + arguments[3];
        std::string problem;
        const std::optional<profiles::FocusRule> rule = profiles::ParseFocusRuleLine(line, problem);
        // A newline in the pattern is refused even when the line parses; otherwise the parser's
        // own problem text is shown.
        if (!rule || arguments[2].find('\n') != std::string::npos)
            return Fail(kBadUsage, "rules add: " + (rule ? std::string("a pattern is one line") : problem));
        // The rule is written in FocusRuleLine's form rather than as typed, and announced as one
        // past the rules parsed, e.g. rule 3 when two were there.
        return Write(path, profiles::WithLine(*text, 0, profiles::FocusRuleLine(*rule)),
            "Added rule " + std::to_string(parsed.rules.rules.size() + 1) + ": " + profiles::FocusRuleLine(*rule));
    }
    if (verb == "remove" && arguments.size() == 2) {
        const std::optional<std::size_t> number = NumberOf(arguments[1]);
        // The number counts only rules that parsed; ruleLines maps it to its file line, so
        // comments and left-out lines are not counted and stay in place.
        if (!number || *number == 0 || *number > parsed.rules.rules.size())
            return Fail(kBadUsage,
                "rules remove: there are " + std::to_string(parsed.rules.rules.size()) + " rules, numbered from 1");
        const std::size_t line = parsed.ruleLines[*number - 1];
        return Write(path, profiles::WithLine(*text, line, std::nullopt),
            "Removed rule " + std::to_string(*number) + ": "
                + profiles::FocusRuleLine(parsed.rules.rules[*number - 1]));
    }
    if (verb == "otherwise" && arguments.size() == 2) {
        const std::string& value = arguments[1];
        // Only "leave" or a single digit 1 to 3 is taken; "0", "4" and "12" are refused. The value
        // is written as typed.
        if (value != "leave" && (value.size() != 1 || value[0] < '1' || value[0] > '3'))
            return Fail(kBadUsage, "rules otherwise: 1, 2, 3 or leave");
        return Write(path, profiles::WithLine(*text, parsed.otherwiseLine, "otherwise = " + value),
            "Otherwise: " + (value == "leave" ? std::string("left as it is") : "profile " + value));
    }
    // Any other verb or argument count, such as add without all three operands, ends here.
    std::cerr << "Usage: tavrinctl " << kRulesUsage << "\n";
    return kBadUsage;
}

}  // namespace tavrin::cli
