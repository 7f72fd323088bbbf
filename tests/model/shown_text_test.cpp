/*
 * Checks that text bound for a terminal keeps printable UTF-8 as it is and turns every control
 * byte or malformed byte into a literal \xNN escape. It also checks that long input is cut to a
 * byte limit, with a marker and the full size appended.
 */
#include "model/shown_text.h"

#include <gtest/gtest.h>

namespace tavrin::model {
namespace {

TEST(ShownTextTest, NothingReachesATerminalAsACommand)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The line-break case builds its string with an explicit length of 9 so that the embedded NUL
    // is kept. A C1 control is escaped byte by byte even when its UTF-8 is valid, while the
    // two-byte character just past that range passes through.
    const Case cases[] = {
        {"plain text and UTF-8 stay", "Num 7=caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9",
            "Num 7=caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {"a title and a cleared screen", "\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {"line breaks, tabs, NUL and DEL", std::string("a\r\nb\tc\0d\x7F", 9), "a\\x0D\\x0Ab\\x09c\\x00d\\x7F"},
        {"a C1 control (CSI) as UTF-8",
            "x\xC2\x9B"
            "31m",
            "x\\xC2\\x9B31m"},
        {"a raw CSI byte and other stray bytes",
            "\x9B"
            "31m\xFF\xC3",
            "\\x9B31m\\xFF\\xC3"},
        {"overlong forms and surrogates", "\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
        {"the first character past C1 stays", "\xC2\xA0", "\xC2\xA0"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(EscapedForDisplay(item.text), item.shown) << item.name;
}

TEST(ShownTextTest, LongInputIsCutWithItsSizeAndNeverMidCharacter)
{
    EXPECT_EQ(ShownInput("short", 80), "short");
    // 1 << 20 is 1048576 bytes, cut to the first 8, then the marker and the original size.
    EXPECT_EQ(ShownInput(std::string(1 << 20, 'x'), 8), "xxxxxxxx\xE2\x80\xA6 (1048576 bytes)");
    // "ab" plus the first euro sign is 5 bytes. The second would make 8, over the limit of 6, so
    // it is dropped whole rather than split.
    EXPECT_EQ(ShownInput("ab\xE2\x82\xAC\xE2\x82\xAC", 6), "ab\xE2\x82\xAC\xE2\x80\xA6 (8 bytes)")
        << "the second euro sign does not fit whole";
    // The limit counts input bytes, not escaped output, so two ESC bytes are kept even though each
    // shows as four characters.
    EXPECT_EQ(ShownInput(std::string(100, '\x1B'), 2), "\\x1B\\x1B\xE2\x80\xA6 (100 bytes)");
}

}  // namespace
}  // namespace tavrin::model
