// Texts typed as the keys of real XKB layouts (the system's own layout data): Shift and the third
// level where the layout needs them, line ends, and characters the layout has no key for.
#include "model/text_input_plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tavrin::model {
namespace {

using Type = InputStep::Type;
using Steps = std::vector<InputStep>;

}  // namespace

void PrintTo(const InputStep& step, std::ostream* out)
{
    static const char* const names[] = {"press", "release", "wheel-up", "wheel-down", "wait"};
    *out << names[static_cast<int>(step.type)] << " " << step.value;
}

namespace {

constexpr std::uint32_t kShift = 42, kAltGr = 100;

Steps Tap(std::uint32_t key, std::initializer_list<std::uint32_t> held = {})
{
    Steps steps;
    for (std::uint32_t modifier : held)
        steps.push_back({Type::Press, modifier});
    steps.push_back({Type::Press, key});
    steps.push_back({Type::Release, key});
    for (auto modifier = std::rbegin(held); modifier != std::rend(held); ++modifier)
        steps.push_back({Type::Release, *modifier});
    return steps;
}

Steps Join(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

platform::TypingLayout Layout(const char* name, const char* variant = "")
{
    std::optional<platform::TypingLayout> layout = platform::TypingLayout::Load({"", "pc105", name, variant, ""});
    if (!layout)
        throw std::runtime_error(std::string("no XKB layout ") + name);
    return *layout;
}

struct TextCase {
    const char* layout;
    std::u16string text;
    Steps steps;
    std::size_t skipped;
};

TEST(PlanText, TypesEachCharacterAsTheLayoutsKeys)
{
    const TextCase cases[] = {
        {"us", u"Hi!", Join({Tap(35, {kShift}), Tap(23), Tap(2, {kShift})}), 0},
        // QWERTZ: z is on Linux's Y key; @ and the euro sign need AltGr.
        {"de", u"z@\u20ac", Join({Tap(21), Tap(16, {kAltGr}), Tap(18, {kAltGr})}), 0},
        {"fr", u"a\u00e9", Join({Tap(16), Tap(3)}), 0},
        // CR LF and a lone CR are one Enter each; a tab is Tab.
        {"us", u"a\r\nb\rc\td", Join({Tap(30), Tap(28), Tap(48), Tap(28), Tap(46), Tap(15), Tap(32)}), 0},
        // The layout lacks them: left out, never typed as something else.
        {"us", u"\u00e9\U0001F600x", Tap(45), 2},
        {"us", std::u16string(u"a") + char16_t(0xD800) + u"b", Join({Tap(30), Tap(48)}), 1},
        {"us", u"", {}, 0},
    };
    for (const TextCase& test : cases) {
        const InputPlan plan = PlanText(test.text, Layout(test.layout));
        EXPECT_EQ(plan.steps, test.steps) << test.layout << " text of " << test.text.size() << " units";
        EXPECT_EQ(plan.skipped, test.skipped) << test.layout;
    }
}

TEST(TypingLayout, UnknownLayoutsAreRefusedAndTheSystemsNamesAreRead)
{
    EXPECT_FALSE(platform::TypingLayout::Load({"", "", "no-such-layout", "", ""}));
    EXPECT_EQ(Layout("de", "nodeadkeys").Name(), "de(nodeadkeys)");

    const std::string file = ::testing::TempDir() + "/keyboard-" + std::to_string(::getpid());
    std::ofstream(file) << "# a comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"fr,us\"\nXKBVARIANT=\"\"\nXKBOPTIONS=\"\"\n";
    for (const char* variable :
        {"XKB_DEFAULT_RULES", "XKB_DEFAULT_MODEL", "XKB_DEFAULT_LAYOUT", "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_OPTIONS"})
        ::unsetenv(variable);
    platform::LayoutNames names = platform::SessionLayoutNames(file);
    EXPECT_EQ(names.layout, "fr") << "the first group of the list";
    EXPECT_EQ(names.model, "pc105");
    ::setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    names = platform::SessionLayoutNames(file);
    EXPECT_EQ(names.layout, "de") << "the session's own setting wins";
    ::unsetenv("XKB_DEFAULT_LAYOUT");
    EXPECT_EQ(platform::SessionLayoutNames(file + ".absent").layout, "");
    std::remove(file.c_str());
}

}  // namespace
}  // namespace tavrin::model
