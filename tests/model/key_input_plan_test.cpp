// What a G key's record sends through the virtual input device: the Linux code of every kind of
// key, and the exact steps of each kind of record.
#include "model/key_input_plan.h"

#include <gtest/gtest.h>

#include "model/assignable_functions.h"
#include "model/linux_input_codes.h"

namespace tavrin::model {
namespace {

using Type = InputStep::Type;
using Steps = std::vector<InputStep>;

// Checks LinuxInputOfKeyCode first against single cases, then across every key of the keyboard
// picture, then at the bounds of the media and function-key lookups. The Pause and Num Lock cases
// show the extended bit deciding the result: 0x045 gives 119 while 0x145 gives 69.
TEST(LinuxInputCodes, KeysOfEveryKindHaveTheirLinuxCode)
{
    struct Case {
        const char* name;
        KeyCode code;
        std::optional<LinuxInput> input;
    };
    const LinuxInput::Type key = LinuxInput::Type::Key;
    // Mouse buttons come out as key-type inputs with codes from 0x110 up, while wheel steps have
    // their own types and code 0. kNoKey, a code with an empty row and one past the table all give
    // no input.
    const Case cases[] = {
        {"Esc", 0x001, LinuxInput{key, 1}},
        {"A", 0x01E, LinuxInput{key, 30}},
        {"F12", 0x058, LinuxInput{key, 88}},
        {"Pause is not Num Lock", 0x045, LinuxInput{key, 119}},
        {"Num Lock", 0x145, LinuxInput{key, 69}},
        {"Num Enter", 0x11C, LinuxInput{key, 96}},
        {"Right Ctrl", 0x11D, LinuxInput{key, 97}},
        {"Print Screen", 0x137, LinuxInput{key, 99}},
        {"Up", 0x148, LinuxInput{key, 103}},
        {"Delete", 0x153, LinuxInput{key, 111}},
        {"Win", 0x15B, LinuxInput{key, 125}},
        {"App", 0x15D, LinuxInput{key, 127}},
        {"Yen", 0x07D, LinuxInput{key, 124}},
        {"Mute", 0x120, LinuxInput{key, 113}},
        {"left button", kMouseLeft, LinuxInput{key, 0x110}},
        {"middle button", kMouseMiddle, LinuxInput{key, 0x112}},
        {"wheel up", kWheelUp, LinuxInput{LinuxInput::Type::WheelUp, 0}},
        {"wheel down", kWheelDown, LinuxInput{LinuxInput::Type::WheelDown, 0}},
        {"no key", kNoKey, std::nullopt},
        {"a code of no row", 0x055, std::nullopt},
        {"beyond the table", 0x1FF, std::nullopt},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(LinuxInputOfKeyCode(item.code), item.input) << item.name;
    }
    // Every key of the keyboard picture can be sent, and no two send the same.
    std::vector<std::uint16_t> seen;
    for (const KeyButton& button : KeyButtonsInOrder()) {
        const std::optional<LinuxInput> input = LinuxInputOfKeyCode(button.code);
        // ASSERT ends the test at the first key without an input, so the dereference below never
        // meets an empty optional.
        ASSERT_TRUE(input) << "key code 0x" << std::hex << button.code;
        // The code is counted before it is pushed, so the count sees only earlier buttons and a
        // key never matches itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), input->code), 0) << "key code 0x" << std::hex << button.code;
        seen.push_back(input->code);
    }
    // Every media function has its key.
    for (std::uint32_t n = 0; n < kMediaFunctionCount; ++n)
        EXPECT_TRUE(LinuxKeyOfMediaFunction(n)) << n;
    // One past the last media function and one past the last function key must both give nothing.
    // Function keys inside the range are covered through PlanKeyRecord below.
    EXPECT_FALSE(LinuxKeyOfMediaFunction(kMediaFunctionCount));
    EXPECT_FALSE(LinuxKeyOfFunctionKey(kFunctionKeyCount));
}

// Sets the kind, then aux, then the value, and zeroes the last two fields. For a macro record a
// nonzero aux replaces the macro's own cycle count, as the thrice case shows.
KeyRecord Record(std::uint16_t kind, std::uint32_t value, std::uint16_t aux = 0)
{
    return KeyRecord{kind, aux, value, 0, 0};
}

// Starts from EmptyMacroRecord and appends actions in order, advancing actionCount with each.
MacroRecord Macro(std::uint16_t id, std::uint8_t cycles, std::initializer_list<MacroAction> actions)
{
    MacroRecord macro = EmptyMacroRecord();
    macro.id = id;
    macro.cycles = cycles;
    for (const MacroAction& action : actions)
        macro.actions[macro.actionCount++] = action;
    return macro;
}

TEST(KeyInputPlan, EachKindOfRecordSendsItsSteps)
{
    // An action is a delay, a key and 1 for a release. A nonzero delay becomes a Wait step before
    // its action, so {250, 0x01E, 0} yields Wait 250 then Press 30.
    const MacroList macros = {
        // Shift down, A after 250 ms, Shift up 40 ms later; Q pressed and never released.
        Macro(7, 2, {{0, 0x02A, 0}, {250, 0x01E, 0}, {0, 0x01E, 1}, {40, 0x02A, 1}, {0, 0x010, 0}}),
        // A click, a wheel step, a key Linux has none for.
        Macro(9, 1, {{0, kMouseLeft, 0}, {10, kMouseLeft, 1}, {0, kWheelDown, 0}, {0, kWheelDown, 1}, {0, 0x055, 0}}),
    };
    struct Case {
        const char* name;
        KeyRecord record;
        Steps steps;
        std::size_t skipped;
    };
    // The final Release 16 matches no action: Q is still down when the actions end, so the plan
    // releases it. It does this in every cycle, before the next cycle starts.
    const std::vector<InputStep> shiftA = {{Type::Press, 42}, {Type::Wait, 250}, {Type::Press, 30}, {Type::Release, 30},
        {Type::Wait, 40}, {Type::Release, 42}, {Type::Press, 16}, {Type::Release, 16}};
    Steps twice = shiftA;
    twice.insert(twice.end(), shiftA.begin(), shiftA.end());
    Steps thrice = twice;
    thrice.insert(thrice.end(), shiftA.begin(), shiftA.end());
    // A key that maps to nothing is left out and counted in skipped. The default, disabled and
    // stop-macro kinds send nothing and skip nothing. Function keys press their chord outermost
    // first and release in reverse, Ctrl 29 around C 46 for Copy. In macro 9 a wheel press and
    // release give one WheelDown step, and 0x055 is skipped while the rest still plays.
    const Case cases[] = {
        {"a key", Record(KIND_KEY, 0x01E), {{Type::Press, 30}, {Type::Release, 30}}, 0},
        {"an extended key", Record(KIND_KEY, 0x14B), {{Type::Press, 105}, {Type::Release, 105}}, 0},
        {"a mouse button", Record(KIND_KEY, kMouseRight), {{Type::Press, 0x111}, {Type::Release, 0x111}}, 0},
        {"the wheel", Record(KIND_KEY, kWheelUp), {{Type::WheelUp, 0}}, 0},
        {"a key Linux has none for", Record(KIND_KEY, 0x055), {}, 1},
        {"a value beyond key codes", Record(KIND_KEY, 0x1001E), {}, 1},
        {"Mute", Record(KIND_MEDIA, 7), {{Type::Press, 113}, {Type::Release, 113}}, 0},
        {"a media function out of the list", Record(KIND_MEDIA, 18), {}, 1},
        {"Copy is Ctrl+C", Record(KIND_FUNCTION, 4),
            {{Type::Press, 29}, {Type::Press, 46}, {Type::Release, 46}, {Type::Release, 29}}, 0},
        {"Zoom In is Ctrl+=", Record(KIND_FUNCTION, 10),
            {{Type::Press, 29}, {Type::Press, 13}, {Type::Release, 13}, {Type::Release, 29}}, 0},
        {"a function key out of the list", Record(KIND_FUNCTION, 11), {}, 1},
        {"a macro with its own count", Record(KIND_MACRO, 7), twice, 0},
        {"a macro with the record's count", Record(KIND_MACRO, 7, 3), thrice, 0},
        {"mouse and wheel in a macro", Record(KIND_MACRO, 9),
            {{Type::Press, 0x110}, {Type::Wait, 10}, {Type::Release, 0x110}, {Type::WheelDown, 0}}, 1},
        {"a macro that is not in the list", Record(KIND_MACRO, 8), {}, 1},
        {"the default function", Record(KIND_DEFAULT, 0x01E), {}, 0},
        {"disabled", Record(KIND_DISABLED, 0), {}, 0},
        {"stop the macro", Record(KIND_STOP_MACRO, 0), {}, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const InputPlan plan = PlanKeyRecord(item.record, macros);
        EXPECT_EQ(plan.steps, item.steps);
        EXPECT_EQ(plan.skipped, item.skipped);
    }
}

// Every slot of actions presses A with no delay, and actionCount claims 0xFFFF. The plan reads
// only kMaxMacroActions of them and sends each press as it stands, although A is already down. It
// then adds one closing release.
TEST(KeyInputPlan, AMacroWithAnActionCountBeyondItsRoomStopsAtTheRoom)
{
    MacroRecord macro = Macro(1, 1, {});
    for (MacroAction& action : macro.actions)
        action = {0, 0x01E, 0};
    macro.actionCount = 0xFFFF;
    const InputPlan plan = PlanKeyRecord(Record(KIND_MACRO, 1), {macro});
    EXPECT_EQ(plan.steps.size(), kMaxMacroActions + 1) << "every press, then the release of the key left down";
}

}  // namespace
}  // namespace tavrin::model
