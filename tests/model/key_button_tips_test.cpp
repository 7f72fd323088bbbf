/*
 * Checks how the key picture's buttons are labelled: KeyButtonLooks turns one profile's records
 * for a bank into one ButtonLook per G key and key button, with a tip built from the key's name, a
 * set prompt, a kind prompt and the target taken from LanguageTexts. UnassignedLook gives the bare
 * name used after a reset. The fixture reads English texts from the data folder. The last test
 * checks the UTF-8 and UTF-16 conversion that measures a tip's length.
 */
#include "model/key_button_tips.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "model/language_texts.h"
#include "model/text_encoding.h"
#include "profiles/key_button_looks.h"
#include "profiles/profile_data.h"
#include "profiles/settings_store.h"

namespace tavrin::model {
namespace {

using profiles::KeyButtonLooks;

class KeyButtonTipsTest : public ::testing::Test {
protected:
    profiles::SettingsKey settings_;  // not opened: English
    // Declared after settings_, so that member is already constructed when texts_ receives it.
    LanguageTexts texts_{TAVRIN_DATA_FOLDER "/", settings_, 1033};
    profiles::ProfileData working_;
};

// Controls 1058, 1075 and 1073 are the A, B and C buttons, 1000 and 1002 are G1 and G3, and media
// function 7 is shown under key 0x120's displayed name.
TEST_F(KeyButtonTipsTest, TipsNameTheKeyAndWhatItDoes)
{
    MacroRecord macro = EmptyMacroRecord();
    macro.id = 4;
    SetMacroName(macro, u"Greeting");
    working_.macros = {macro};
    working_.Record(0, IndexFromCode(0x01E)) = {KIND_KEY, 0, 0x138, 0, 0};
    working_.Record(0, IndexFromCode(0x030)) = {KIND_MACRO, 0, 4, 0, 0};
    working_.Record(0, IndexFromCode(0x02E)) = {KIND_MEDIA, 0, 7, 0, 0};
    working_.Record(0, GRecord(2, 1)) = {KIND_FUNCTION, 0, 3, 0, 0};

    const auto looks = KeyButtonLooks(working_, 0, 1, texts_);
    ASSERT_EQ(looks.size(), kGKeyCount + kKeyButtonCount);
    const auto look = [&](int controlId) {
        for (const ButtonLook& candidate : looks)
            if (candidate.controlId == controlId)
                return candidate;
        return ButtonLook{};
    };
    const std::string set = texts_.Text("IDS_KEY_PROMPT_SET");
    EXPECT_EQ(look(1058).tip, "A" + set + texts_.Text("IDS_KEY_PROMPT_SINGLE") + DisplayedName(0x138, texts_) + ")");
    EXPECT_TRUE(look(1058).assigned);
    EXPECT_EQ(look(1075).tip, "B" + set + texts_.Text("IDS_KEY_PROMPT_MACRO") + "Greeting)");
    EXPECT_EQ(look(1073).tip, "C" + set + texts_.Text("IDS_KEY_PROMPT_MEDIA") + DisplayedName(0x120, texts_) + ")");
    EXPECT_EQ(look(1002).tip,
        "G3" + set + texts_.Text("IDS_KEY_PROMPT_FUNCTION") + texts_.Text("IDS_COMPOSITE_FUNC_KEY_SAVE") + ")\n"
            + texts_.Text("IDS_GKEY_BY_PROGRAM_TIP"))
        << "an assigned G key's tip says who performs it";
    // An unassigned button's tip is only its name and it is not marked assigned.
    EXPECT_EQ(look(1000).tip, "G1");
    EXPECT_FALSE(look(1000).assigned);
    EXPECT_EQ(looks[kGKeyCount].controlId, 1058) << "key buttons follow in the button order, A first";

    const ButtonLook reset = UnassignedLook(static_cast<std::uint16_t>(GRecord(2, 1)), 1, texts_);
    EXPECT_EQ(reset.controlId, 1002);
    EXPECT_EQ(reset.tip, "G3");
    EXPECT_EQ(UnassignedLook(0x01E, 0, texts_).tip, "A");
}

// A G key keeps its name G1 to G9 and its control id in both banks; rfind(..., 0) == 0 checks that
// an assigned tip starts with the name and the set prompt.
TEST_F(KeyButtonTipsTest, GKeysAreNamedAsTheKeyboardLabelsThem)
{
    struct Case {
        int g;
        int bank;
        const char* name;
    };
    const Case cases[] = {{0, 0, "G1"}, {2, 0, "G3"}, {8, 0, "G9"}, {0, 1, "G1"}, {4, 1, "G5"}, {8, 1, "G9"}};
    const std::string set = texts_.Text("IDS_KEY_PROMPT_SET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GTipName(c.g), c.name);
        const ButtonLook unassigned = UnassignedLook(static_cast<std::uint16_t>(GRecord(c.g, c.bank)), c.bank, texts_);
        EXPECT_EQ(unassigned.controlId, GButtonId(c.g).value_or(-1));
        EXPECT_EQ(unassigned.tip, c.name);
        // Records set here stay for later cases, but each lookup searches only for this G key's
        // button.
        working_.Record(0, GRecord(c.g, c.bank)) = {KIND_MEDIA, 0, 7, 0, 0};
        const auto looks = KeyButtonLooks(working_, 0, c.bank, texts_);
        const auto assigned = std::find_if(
            looks.begin(), looks.end(), [&](const ButtonLook& look) { return look.controlId == GButtonId(c.g); });
        ASSERT_NE(assigned, looks.end());
        EXPECT_EQ(assigned->tip.rfind(c.name + set, 0), 0u) << assigned->tip;
    }
}

// 249 units of U+4E2D, one UTF-16 unit each, make a tip longer than kTipUnits, and it must come
// out exactly that many units long.
TEST_F(KeyButtonTipsTest, ATipIsCutToTheTooltipsLimit)
{
    MacroRecord macro = EmptyMacroRecord();
    macro.id = 1;
    SetMacroName(macro, std::u16string(249, u'\u4E2D'));
    const std::string tip = KeyTip("A", {KIND_MACRO, 0, 1, 0, 0}, {macro}, texts_);
    EXPECT_EQ(Utf16FromUtf8(tip).size(), kTipUnits);
}

// Invalid input becomes U+FFFD: a lone surrogate gives one, the overlong pair C0 AF two, a stray
// FF one and the truncated E4 B8 two.
TEST(TextEncoding, ConvertsBothWaysAndReplacesWhatIsBroken)
{
    EXPECT_EQ(Utf8FromUtf16(u"A\u00E9\u4E2D\U0001F600"), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16FromUtf8("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), u"A\u00E9\u4E2D\U0001F600");
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx") << "a lone surrogate";
    EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"
                            "a\xFF"),
        u"\uFFFD\uFFFDa\uFFFD")
        << "overlong and stray bytes";
    EXPECT_EQ(Utf16FromUtf8("\xE4\xB8"), u"\uFFFD\uFFFD") << "a cut-off sequence";
}

}  // namespace
}  // namespace tavrin::model
