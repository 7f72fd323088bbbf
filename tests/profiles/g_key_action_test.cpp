// Which record a G key's code picks, and what it asks of the program.
#include "profiles/g_key_action.h"

#include <gtest/gtest.h>

#include "model/key_table.h"

namespace tavrin::profiles {
namespace {

using Kind = GKeyAction::Kind;
using device::GKeyPress;

class GKeyActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The quoted path keeps its space, so the command splits into exactly two words: the path
        // and "-w".
        Assign(1, 0, 0, model::KIND_PROGRAM, 0, u"\"/opt/My Game/run\" -w");
        Assign(1, 1, 0, model::KIND_TEXT, 0, u"gg wp");
        Assign(1, 2, 0, model::KIND_FUNCTION, 4);  // Copy
        Assign(1, 2, 1, model::KIND_MEDIA, 7);     // the same key in the second bank: Mute
        Assign(1, 3, 0, model::KIND_MACRO, 5);
        Assign(1, 4, 0, model::KIND_STOP_MACRO, 0);
        // The unclosed quote keeps the command line from splitting, so the press gives Nothing.
        Assign(1, 5, 0, model::KIND_PROGRAM, 0, u"\"unclosed");
        Assign(1, 6, 0, model::KIND_MACRO, 6);  // no such macro
        Assign(0, 2, 0, model::KIND_KEY, 0x01E);
        // Macro 5 holds one action and plays once. No macro 6 is added, which is what makes G7 a
        // macro that is not there.
        model::MacroRecord macro = model::EmptyMacroRecord();
        macro.id = 5;
        macro.cycles = 1;
        macro.actions[macro.actionCount++] = {0, 0x01E, 0};
        data_.macros.push_back(macro);
    }
    // Each record is found by its profile plus the G record of its key and bank. The G code goes
    // into the second field, and a text is stored only when it is non-empty.
    void Assign(int profile, int g, int bank, std::uint16_t kind, std::uint32_t value, std::u16string text = {})
    {
        const std::size_t number = model::RecordNumber(profile, model::GRecord(g, bank));
        data_.records[number] = {kind, model::GCode(g, bank), value, 0, 0};
        if (!text.empty())
            data_.SetText(number, text);
    }

    ProfileData data_;
};

TEST_F(GKeyActionTest, ThePressPicksItsRecordInTheRunningProfileAndBank)
{
    struct Case {
        const char* name;
        int profile;
        GKeyPress press;
        Kind kind;
    };
    // G keys 0 to 8 and banks 0 and 1 are valid, so G index 9 and bank 2 are out of range. Profile
    // 3 is the keyboard's default mode and -1 means no profile; both give Nothing.
    const Case cases[] = {
        {"a program", 1, {0, 0}, Kind::Launch},
        {"a text", 1, {1, 0}, Kind::Type},
        {"a function key", 1, {2, 0}, Kind::Input},
        {"the second bank's record", 1, {2, 1}, Kind::Input},
        {"a macro", 1, {3, 0}, Kind::Input},
        {"stop the macro", 1, {4, 0}, Kind::StopMacro},
        {"a command line that does not split", 1, {5, 0}, Kind::Nothing},
        {"a macro that is not there", 1, {6, 0}, Kind::Nothing},
        {"no assignment", 1, {8, 0}, Kind::Nothing},
        {"no assignment in the second bank", 1, {0, 1}, Kind::Nothing},
        {"another profile", 0, {2, 0}, Kind::Input},
        {"the keyboard's default mode", 3, {2, 0}, Kind::Nothing},
        {"no profile", -1, {2, 0}, Kind::Nothing},
        {"a G key out of range", 1, {9, 0}, Kind::Nothing},
        {"a bank out of range", 1, {2, 2}, Kind::Nothing},
    };
    for (const Case& item : cases)
        EXPECT_EQ(GKeyActionFor(data_, item.profile, item.press).kind, item.kind) << item.name;

    EXPECT_EQ(GKeyActionFor(data_, 1, {0, 0}).command, (std::vector<std::string>{"/opt/My Game/run", "-w"}));
    EXPECT_EQ(GKeyActionFor(data_, 1, {1, 0}).text, u"gg wp");
    const GKeyAction mute = GKeyActionFor(data_, 1, {2, 1});
    // A media key gives two steps, the first a press of 113. isMacro stays false, so a second
    // press does not stop it as a macro.
    ASSERT_EQ(mute.input.steps.size(), 2u);
    EXPECT_EQ(mute.input.steps[0], (model::InputStep{model::InputStep::Type::Press, 113}));
    EXPECT_FALSE(mute.isMacro);
    const GKeyAction macro = GKeyActionFor(data_, 1, {3, 0});
    EXPECT_TRUE(macro.isMacro);
    // The macro's single action becomes a press, and the release is added at the end of the play.
    EXPECT_EQ(macro.input.steps.size(), 2u) << "A pressed, then released at the end of the play";
    EXPECT_EQ(GKeyActionFor(data_, 0, {2, 0}).input.steps[0], (model::InputStep{model::InputStep::Type::Press, 30}));
}

}  // namespace
}  // namespace tavrin::profiles
