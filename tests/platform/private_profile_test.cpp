/*
 * Checks pure functions that find, cut and change entries in INI-style text, and the file-level
 * get and write calls built on them. Reads match sections and keys without regard to case and trim
 * unquoted blanks. Only the first section of a name and the first matching key count, and entries
 * outside any section are not found. Writes change only the named entry or section and keep the
 * file's line ends. A batch of values must give exactly what one write after another gives.
 */
#include "platform/private_profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

#include "support/temporary_folder.h"

namespace tavrin::platform {
namespace {

TEST(PrivateProfileRead, FindsEntriesTheWayUsersWriteThem)
{
    // Three non-ASCII bytes come before the first line, and "stray" sits outside any section, so
    // it is never found.
    const std::string file = "\xEF\xBB\xBF"
                             "stray=before any section\r\n"
                             "[Text]\r\n"
                             "  Caption  =  Hello World  \r\n"
                             "; comment=not a key\r\n"
                             "quoted=\"  kept spaces \"\r\n"
                             "single='x'\r\n"
                             "empty=\r\n"
                             "caption=second wins nothing\r\n"
                             "[Broken\n"
                             "key=in a section without its bracket\n"
                             "[text]\n"
                             "later=the first section of a name is the one read\n"
                             "[Tail]\n"
                             "last=no final newline";
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // "caption" appears twice, and the first one wins. "[text]" repeats the section name and is
    // never read. "[Broken" without its closing bracket still opens a section named Broken.
    const Case cases[] = {
        {"TEXT", "CAPTION", "Hello World"},
        {"text", "quoted", "  kept spaces "},
        {"Text", "single", "x"},
        {"Text", "empty", ""},
        {"Text", "; comment", std::nullopt},
        {"Text", "later", std::nullopt},
        {"Text", "stray", std::nullopt},
        {"Broken", "key", "in a section without its bracket"},
        {"Tail", "last", "no final newline"},
        {"Absent", "key", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.section) + "/" + item.key);
        EXPECT_EQ(FindProfileValue(file, item.section, item.key), item.expected);
    }
}

TEST(PrivateProfileRead, SurvivesBinaryBytesAndVeryLongLines)
{
    std::string file = "[A]\nk=v\n";
    // A 1 MiB line with no '=' follows, then 7 bytes given by explicit length so the NUL is kept.
    // Neither may hide section B.
    file.append(1 << 20, 'x').append("\n");
    file.append("\0\xFF\xFE[\x01=\n", 7);
    file.append("[B]\nk=").append(5000, 'y').append("\n");
    EXPECT_EQ(FindProfileValue(file, "A", "k"), "v");
    EXPECT_EQ(FindProfileValue(file, "B", "k")->size(), 5000u);
}

TEST(PrivateProfileRead, CutsToTheCallersBufferWithoutSplittingCharacters)
{
    // The limit counts UTF-16 units, so 6 ASCII bytes at a limit of 4 keep 4.
    EXPECT_EQ(CutToUtf16Units("abcdef", 4), "abcd");
    const std::string han = "\xE4\xB8\xAD";        // one unit
    const std::string emoji = "\xF0\x9F\x98\x80";  // two units
    EXPECT_EQ(CutToUtf16Units(han + han + han, 2), han + han);
    // "a" plus a surrogate pair is 3 units, over the limit of 2, so the pair is dropped whole.
    EXPECT_EQ(CutToUtf16Units("a" + emoji, 2), "a") << "a surrogate pair is not split";
    EXPECT_EQ(CutToUtf16Units("a" + emoji, 3), "a" + emoji);
    // An incomplete sequence counts one unit per byte: 2 units fit in 5.
    EXPECT_EQ(CutToUtf16Units("\xE4\xB8", 5), "\xE4\xB8") << "a cut-off sequence counts byte by byte";
}

TEST(PrivateProfileWrite, ChangesOnlyWhatItNames)
{
    const std::string file = "; settings\n[One]\na=1\n\n[Two]\nb=2\n";
    struct Case {
        const char* name;
        const char* section;
        std::optional<std::string_view> key;
        std::optional<std::string_view> value;
        std::string expected;
    };
    // A key matched regardless of case takes the new spelling, "A=9". Deleting a section also
    // drops the blank line that followed it. Line breaks in a value become spaces, so a value
    // cannot start a new section.
    const Case cases[] = {
        {"replace", "one", "A", "9", "; settings\n[One]\nA=9\n\n[Two]\nb=2\n"},
        {"add after the last entry", "One", "c", "3", "; settings\n[One]\na=1\nc=3\n\n[Two]\nb=2\n"},
        {"new section at the end", "Three", "d", "4", file + "[Three]\nd=4\n"},
        {"delete a key", "Two", "b", std::nullopt, "; settings\n[One]\na=1\n\n[Two]\n"},
        {"delete a section", "One", std::nullopt, std::nullopt, "; settings\n[Two]\nb=2\n"},
        {"deleting what is absent", "Nine", "z", std::nullopt, file},
        {"a line break cannot add lines", "Two", "b", "x\n[Evil]\ny=1",
            "; settings\n[One]\na=1\n\n[Two]\nb=x [Evil] y=1\n"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(SetProfileValue(file, item.section, item.key, item.value), item.expected);
    }
}

// Layout files write a hundred keys of one section at once: the batch must leave what one write after
// another leaves, on every kind of text, and the one-pass read must find what a read of one key finds.
TEST(PrivateProfileWrite, ManyValuesAtOnceEqualOneAfterAnother)
{
    const std::vector<std::string> texts{"", "\xEF\xBB\xBF", "[Other]\nx=1", "[Mode1]", "[Mode1]\r",
        "[mode1]\r\nA=old\r\n\r\n[Next]\r\nz=9\r\n", "[Mode1]\nb=1\n; note\n\n\n[Mode1]\na=shadowed\n",
        "[Mode1]\na=1\na=2\nc=3", "tail\r", "[Mode1]\n  a = \"quoted\"  \n"};
    using Values = std::vector<std::pair<std::string, std::string>>;
    const std::vector<Values> batches{{{"a", "1"}}, {{"a", "x"}, {"new", "y"}, {"A", "again"}, {"n2", "line\nbreak"}},
        {{"c", "5"}, {"d", "6"}, {"d", "7"}, {"e", ""}}};
    for (const std::string& text : texts)
        for (const Values& values : batches) {
            // The expected text comes from applying SetProfileValue once per pair in order. The
            // batch must match it exactly, even with a repeated key or one that differs only in
            // case.
            std::string expected = text;
            for (const auto& [key, value] : values)
                expected = SetProfileValue(expected, "Mode1", key, value);
            const std::string written = SetProfileValues(text, "Mode1", values);
            EXPECT_EQ(written, expected) << "text: " << text << " batch of " << values.size();
            // "a" appears twice and "missing" has no entry, so FindProfileValues must return one
            // result per key, in the order asked.
            const std::vector<std::string_view> keys{"a", "A", "b", "c", "d", "e", "new", "n2", "missing", "a"};
            const auto found = FindProfileValues(written, "MODE1", keys);
            for (std::size_t k = 0; k < keys.size(); ++k)
                EXPECT_EQ(found[k], FindProfileValue(written, "Mode1", keys[k])) << written << " key " << keys[k];
        }
}

TEST(PrivateProfileWrite, KeepsTheFilesLineEndsAndMissingLastNewline)
{
    // CRLF is kept for the added line when the file uses it.
    EXPECT_EQ(SetProfileValue("[A]\r\nx=1\r\n", "A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n");
    // With no final newline, an entry added inside the section also ends without one.
    EXPECT_EQ(SetProfileValue("[A]\nx=1", "A", "y", "2"), "[A]\nx=1\ny=2");
    EXPECT_EQ(SetProfileValue("[A]\nx=1", "A", "x", "5"), "[A]\nx=5");
    // A new section goes after a newline added to the old last line, and it ends with its own
    // newline.
    EXPECT_EQ(SetProfileValue("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
    EXPECT_EQ(SetProfileValue("", "A", "x", "1"), "[A]\nx=1\n");
}

class PrivateProfileFileTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
    // folder_ is declared first, so it is built before this initialiser uses it.
    std::string path_ = folder_.File("settings.ini");
};

TEST_F(PrivateProfileFileTest, MissingFilesGiveTheDefaultAndWritesCreateThem)
{
    // A missing file gives the default, less its trailing blanks.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "fallback  ", path_), "fallback") << "trailing blanks dropped";
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, path_), 7);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "42", path_));
    EXPECT_EQ(GetPrivateProfileString("s", "K", "", path_), "42");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, path_), 42);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "not a number", path_));
    // A value that is not a number gives the default, 7.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, path_), 7);
    // A five-unit buffer yields four characters, "not ".
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", path_, 5), "not ") << "cut to a five-unit buffer";
}

TEST_F(PrivateProfileFileTest, AFileThatCannotBeReadIsNotReplaced)
{
    // The path cannot be read as a file, so the write refuses and the folder stays as it is.
    std::filesystem::create_directories(path_);  // a folder where the file should be
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", path_));
    EXPECT_TRUE(std::filesystem::is_directory(path_));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", path_), "d");
}

TEST_F(PrivateProfileFileTest, WritesFromTwoThreadsLoseNothing)
{
    // Two threads write 40 keys each to one file. All 80 must survive, so one write's read, change
    // and replace must not interleave with the other's.
    auto writer = [this](char prefix) {
        for (int i = 0; i < 40; ++i)
            WritePrivateProfileString("S", prefix + std::to_string(i), std::to_string(i), path_);
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(GetPrivateProfileString("S", "a" + std::to_string(i), "", path_), std::to_string(i));
        EXPECT_EQ(GetPrivateProfileString("S", "b" + std::to_string(i), "", path_), std::to_string(i));
    }
}

}  // namespace
}  // namespace tavrin::platform
