#include "profiles/focus_rules_document.h"

#include <gtest/gtest.h>

namespace tavrin::profiles {
namespace {

using Field = FocusRule::Field;

// A file a person wrote: a comment, a blank line and a line that cannot be read stay as they are.
constexpr const char* kWritten = "# games\n"
                                 "app steam_app_* = 2\n"
                                 "\n"
                                 "title  *Blender*   = 3\n"
                                 "nonsense\n"
                                 "otherwise = 1\n";

TEST(FocusRulesDocument, EditsChangeOnlyTheirLines)
{
    FocusRulesDocument document{std::string(kWritten)};
    EXPECT_FALSE(document.Modified());

    ASSERT_TRUE(document.Add({Field::AppId, "firefox", 0}));
    // New rules go before "otherwise", which reads as the last word.
    EXPECT_EQ(document.Text(),
        "# games\napp steam_app_* = 2\n\ntitle  *Blender*   = 3\nnonsense\napp firefox = 1\notherwise = 1\n");
    EXPECT_TRUE(document.Modified());

    // Moving keeps each line as it was written, spaces and all.
    ASSERT_TRUE(document.Move(1, -1));
    EXPECT_EQ(document.Text(),
        "# games\ntitle  *Blender*   = 3\n\napp steam_app_* = 2\nnonsense\napp firefox = 1\notherwise = 1\n");
    ASSERT_TRUE(document.Replace(2, {Field::Title, "Mozilla *", 1}));
    ASSERT_TRUE(document.Remove(0));
    ASSERT_TRUE(document.SetOtherwise(std::nullopt));
    EXPECT_EQ(document.Text(), "# games\n\napp steam_app_* = 2\nnonsense\ntitle Mozilla * = 2\notherwise = leave\n");

    const FocusRules expected{{{Field::AppId, "steam_app_*", 1}, {Field::Title, "Mozilla *", 1}}, std::nullopt};
    EXPECT_EQ(document.Rules(), expected);
    ASSERT_EQ(document.Parsed().problems.size(), 1u);
    EXPECT_EQ(document.Parsed().problems[0].line, 4u);

    document.Saved();
    EXPECT_FALSE(document.Modified());
}

TEST(FocusRulesDocument, RefusesWhatWouldNotReadBackAndLeavesTheTextAlone)
{
    FocusRulesDocument document{std::string(kWritten)};
    const std::string before = document.Text();
    const FocusRule refused[] = {
        {Field::AppId, "", 0},
        {Field::AppId, " padded", 0},
        {Field::Title, "two\nlines", 0},
        {Field::Title, "carriage\rreturn", 0},
        {Field::Title, std::string(kFocusRuleLineLimit, 'x'), 0},
        {Field::AppId, "x", 3},
        {Field::AppId, "x", -1},
    };
    for (const FocusRule& rule : refused) {
        EXPECT_FALSE(FocusRuleWritable(rule)) << rule.pattern;
        EXPECT_FALSE(document.Add(rule)) << rule.pattern;
        EXPECT_FALSE(document.Replace(0, rule)) << rule.pattern;
    }
    // A title may hold '=': the profile follows the last one.
    EXPECT_TRUE(FocusRuleWritable({Field::Title, "a = b", 2}));
    EXPECT_FALSE(document.Remove(2));
    EXPECT_FALSE(document.Move(0, -1));
    EXPECT_FALSE(document.Move(1, 1));
    EXPECT_FALSE(document.Move(0, 2));
    EXPECT_FALSE(document.SetOtherwise(3));
    EXPECT_EQ(document.Text(), before);
    EXPECT_FALSE(document.Modified());
}

TEST(FocusRulesDocument, ANewFileStartsWithItsExplanationAndKeepsItsLimit)
{
    FocusRulesDocument document(std::nullopt);
    EXPECT_EQ(document.Text(), FormatFocusRules({}));
    EXPECT_FALSE(document.Modified());
    ASSERT_TRUE(document.Add({Field::AppId, "a", 0}));
    EXPECT_EQ(document.Text(), FormatFocusRules({{{Field::AppId, "a", 0}}, std::nullopt}));

    // Without an "otherwise" line the rule goes last, and one is added when it is set.
    FocusRulesDocument bare(std::string("app a = 1"));
    ASSERT_TRUE(bare.Add({Field::AppId, "b", 1}));
    ASSERT_TRUE(bare.SetOtherwise(2));
    EXPECT_EQ(bare.Text(), "app a = 1\napp b = 2\notherwise = 3\n");

    std::string full;
    for (std::size_t k = 0; k < kFocusRuleCountLimit; ++k)
        full += "app a = 1\n";
    FocusRulesDocument crowded(full);
    EXPECT_FALSE(crowded.Add({Field::AppId, "b", 0}));
    EXPECT_EQ(crowded.Text(), full);

    // Long rules fill the file before their count does: past its size the program would read none.
    const std::string longPattern(1000, 'p');
    FocusRulesDocument large(std::nullopt);
    std::size_t added = 0;
    while (large.Add({Field::Title, longPattern, 0}))
        ++added;
    EXPECT_GT(added, 200u);
    EXPECT_LT(added, kFocusRuleCountLimit);
    EXPECT_LE(large.Text().size(), kFocusRulesFileLimit);
    EXPECT_EQ(ParseFocusRules(large.Text()).rules.rules.size(), added);
}

}  // namespace
}  // namespace tavrin::profiles
