/*
 * Tests the key tester. Given a pressed key code or G key, the applied profiles and the running
 * profile, the tester lights each button whose record sends that press and builds the sentence
 * that tells the user about it. Each lit button counts once as tested. Profile index 3 stands for
 * the keyboard's default mode, where every key sends itself, and indexes outside the profiles
 * light nothing.
 */
#include "profiles/key_tester.h"

#include <gtest/gtest.h>

#include "model/language_texts.h"
#include "profiles/settings_store.h"

namespace tavrin::profiles {
namespace {

using namespace tavrin::model;

// These are the tester's button identifiers as they appear in the lit lists.
constexpr int kButtonA = 1058;
constexpr int kButtonB = 1075;
constexpr int kButtonC = 1073;
constexpr int kButtonG1 = 1000;
constexpr int kButtonG3 = 1002;

class KeyTesterTest : public ::testing::Test {
protected:
    KeyTesterTest()
    {
        // Profile 1: A sends B, B is disabled, C plays track 7 (its key 0x120); profile 2 as it came.
        applied_.Record(0, IndexFromCode(0x01E)) = {KIND_KEY, 0, 0x030, 0, 0};
        applied_.Record(0, IndexFromCode(0x030)) = {KIND_DISABLED, 0, 0, 0, 0};
        applied_.Record(0, IndexFromCode(0x02E)) = {KIND_MEDIA, 0, 7, 0, 0};
        // Profile 1's G3 in its second bank sends A; its first bank's G3 stays unassigned.
        applied_.Record(0, GRecord(2, 1)) = {KIND_KEY, 0, 0x01E, 0, 0};
    }
    SettingsKey settings_;  // not opened: English
    LanguageTexts texts_{TAVRIN_DATA_FOLDER "/", settings_, 1033};
    ProfileData applied_;
    KeyTester tester_;
};

TEST_F(KeyTesterTest, AKeyLightsEveryKeyThatSendsItInTheRunningProfile)
{
    struct Case {
        const char* what;
        KeyCode code;
        int profile;
        std::vector<int> lit;
    };
    // A code that no key has lights nothing, and the sentence then says that no key alone sends
    // it.
    const Case cases[] = {
        {"B comes from A; B itself is disabled", 0x030, 0, {kButtonA}},
        {"A is sent by no key of profile 1", 0x01E, 0, {}},
        {"a media key comes from the key it is set on", 0x120, 0, {kButtonC}},
        {"profile 2 holds no assignment", 0x01E, 1, {kButtonA}},
        {"in the default mode every key sends itself", 0x030, 3, {kButtonB}},
        {"a key code of no key", 0x0FF, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyTesterPress press = tester_.PressKey(c.code, applied_, c.profile, texts_);
        EXPECT_EQ(press.lit, c.lit);
        EXPECT_FALSE(press.said.empty());
        const bool namesNoKey = press.said.find(texts_.Text("IDS_KEY_TESTER_NOT_ALONE")) != std::string::npos;
        EXPECT_EQ(namesNoKey, c.lit.empty()) << press.said;
    }
    // The sentence is built from the source key's name, the set and single prompts, and the sent
    // key's name followed by ")".
    EXPECT_EQ(tester_.PressKey(0x030, applied_, 0, texts_).said,
        "A" + texts_.Text("IDS_KEY_PROMPT_SET") + texts_.Text("IDS_KEY_PROMPT_SINGLE") + "B)");
    // The presses lit A, C and B, with A more than once, so three buttons count as tested.
    EXPECT_EQ(tester_.Untested(), KeyTester::Buttons().size() - 3) << "a key pressed again counts once";
    EXPECT_TRUE(tester_.Tested(kButtonB));
}

TEST_F(KeyTesterTest, AGKeyLightsItsButtonWithTheRecordOfItsBank)
{
    // The tester's buttons are the G keys followed by the ordinary key buttons.
    EXPECT_EQ(KeyTester::Buttons().size(), kGKeyCount + kKeyButtonCount);
    const KeyTesterPress second = tester_.PressGKey({2, 1}, applied_, 0, texts_);
    EXPECT_EQ(second.lit, std::vector<int>{kButtonG3});
    EXPECT_EQ(second.said, "G3" + texts_.Text("IDS_KEY_PROMPT_SET") + texts_.Text("IDS_KEY_PROMPT_SINGLE") + "A)");
    EXPECT_EQ(tester_.PressGKey({2, 0}, applied_, 0, texts_).said, "G3") << "the first bank's G3 is unassigned";
    // In the default mode, G1 lights its own button.
    EXPECT_EQ(tester_.PressGKey({0, 0}, applied_, 3, texts_).lit, std::vector<int>{kButtonG1});
    EXPECT_TRUE(tester_.PressGKey({9, 0}, applied_, 0, texts_).lit.empty());
    EXPECT_TRUE(tester_.PressGKey({0, 2}, applied_, 0, texts_).lit.empty());
    // Only G3 and G1 were lit, so two buttons count as tested.
    EXPECT_EQ(tester_.Untested(), KeyTester::Buttons().size() - 2);
}

}  // namespace
}  // namespace tavrin::profiles
