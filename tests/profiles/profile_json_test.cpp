// The JSON form of profile files: byte-identical round trips for ordinary and odd files, documents
// that change only what they name, and every mistake reported with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "model/key_table.h"
#include "model/language_texts.h"
#include "model/macro_record.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"
#include "profiles/settings_store.h"

namespace tavrin::profiles {
namespace {

using model::KeyRecord;

// Reads the whole file as bytes; binary mode keeps line endings from being translated, so sample
// files can be compared byte for byte.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Encodes while holding the data's own lock. An encode that returns no value gives an empty
// string, not a test failure.
std::string Encoded(ProfileData& data)
{
    std::lock_guard lock(data.lock);
    return EncodeProfileFile(data).value_or("");
}

// Returns the offset of the first differing byte, or npos when the strings are equal. The
// four-iterator mismatch also catches a difference in length, so "abc" against "abcd" gives 3.
std::size_t FirstDifference(const std::string& a, const std::string& b)
{
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return left == a.end() && right == b.end() ? std::string::npos : static_cast<std::size_t>(left - a.begin());
}

// A final newline adds no empty last line, so two exports with the same layout give the same
// count.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every kind on keys of every profile, both banks of G keys, colour marks, texts at their longest
// with pairs, lone surrogates and characters JSON escapes, and 100 macros up to 2000 actions.
std::unique_ptr<ProfileData> EverythingData()
{
    auto data = std::make_unique<ProfileData>();
    CreateDefaultProfileData(*data);
    // A fixed seed makes the random macro delays, and so the encoded file, the same on every run.
    std::mt19937 random(7);
    for (int profile = 0; profile < 3; ++profile) {
        // In every profile, each of the 9 G keys in both banks gets its own G code in aux.
        for (int g = 0; g < 9; ++g)
            for (int bank = 0; bank < 2; ++bank)
                data->Record(profile, model::GRecord(g, bank)).aux = model::GCode(g, bank);
        // Records 1 to 139. The kind (r + profile) % 9 runs through nine kinds and shifts by one
        // per profile, so record 10 is kind 1, 2 and 3 in the three profiles.
        for (std::size_t r = 1; r < 140; ++r) {
            KeyRecord& record = data->Record(profile, r);
            record.kind = static_cast<std::uint16_t>((r + static_cast<std::size_t>(profile)) % 9);
            switch (record.kind) {
            case model::KIND_KEY:
                // Every third key record gets the left mouse button instead of the key at its own
                // index.
                record.value = r % 3 == 0 ? model::kMouseLeft : model::CodeFromIndex(static_cast<model::KeyIndex>(r));
                break;
            case model::KIND_MACRO:
                // Macro numbers 1 to 100 match the ids of the macros made below.
                record.value = static_cast<std::uint32_t>(r % 100 + 1);
                record.aux = static_cast<std::uint16_t>(r % 4);
                break;
            case model::KIND_MEDIA:
                record.value = static_cast<std::uint32_t>(r % 18);
                break;
            case model::KIND_FUNCTION:
                record.value = static_cast<std::uint32_t>(r % 11);
                break;
            default:
                break;
            }
            record.colourKeyFlag = r % 5 == 0 ? 1 : 0;
        }
        // These assignments overwrite what the loop gave, and add records 200 to 203, which lie
        // past the loop's range.
        data->Record(profile, model::GRecord(0, 0)) = {model::KIND_KEY, model::GCode(0, 0), 0x1E, 0, 0};
        data->Record(profile, model::GRecord(8, 1)) = {model::KIND_MACRO, 5, 100, 0, 0};
        data->Record(profile, model::GRecord(3, 1)) = {model::KIND_TEXT, model::GCode(3, 1), 0, 0, 0};
        data->Record(profile, 200) = {42, 7, 9, 0, 0};                     // a kind this program does not know
        data->Record(profile, 201) = {model::KIND_KEY, 0, 0x12345, 0, 0};  // a code no name reads back as
        data->Record(profile, 202) = {model::KIND_MEDIA, 0, 99, 0, 0};
        data->Record(profile, 203) = {model::KIND_DISABLED, 3, 4, 0, 0};
    }
    // The first nine units are replaced by the odd cases; the rest stay 'x'.
    std::u16string longest(kMaxTextUnits, u'x');
    longest[0] = u'"';
    longest[1] = u'\\';
    longest[2] = u'\n';
    longest[3] = 0x01;
    longest[4] = 0xD83D;  // a pair
    longest[5] = 0xDE00;
    longest[6] = 0xDC00;  // lone
    longest[7] = 0x00E9;
    longest[8] = 0x4E2D;
    for (std::size_t r = 0; r < model::kRecordCount; ++r) {
        const std::uint16_t kind = data->records[r].kind;
        // Texts go only to program and text keys, after all kinds are set. Records whose number
        // leaves 3 when divided by 97, such as 3 or 100, get the longest text. The others get
        // "text " plus r % 7 copies of ü, so record 10 gets three.
        if (kind == model::KIND_PROGRAM || kind == model::KIND_TEXT)
            data->SetText(r, r % 97 == 3 ? longest : u"text " + std::u16string(r % 7, u'\u00FC'));
    }
    for (std::uint16_t id = 1; id <= 100; ++id) {
        model::MacroRecord& macro = data->macros.emplace_back(model::EmptyMacroRecord());
        // Id 1's name has 249 units, the longest the error test below allows. The other names
        // contain a quote, which JSON must escape.
        model::SetMacroName(
            macro, id == 1 ? std::u16string(249, u'\u4E2D') : u"macro \"" + std::u16string(id % 5, u'#'));
        macro.id = id;
        macro.cycles = static_cast<std::uint8_t>(id % 256);
        macro.playMode = static_cast<std::uint16_t>(id % 3);
        // Action counts are id % 20, so 0 to 19, except id 100, which gets the most allowed.
        macro.actionCount = static_cast<std::uint16_t>(id == 100 ? model::kMaxMacroActions : id % 20);
        // Delays run from 0 to 40000. Odd actions are wheel-up; even ones are a code from 0x1E
        // upward. The third field alternates 0 and 1.
        for (std::size_t a = 0; a < macro.actionCount; ++a)
            macro.actions[a] = {static_cast<std::uint32_t>(random() % 40001),
                static_cast<std::uint16_t>(a % 2 ? model::kWheelUp : 0x1E + a % 40), static_cast<std::uint16_t>(a % 2)};
    }
    // The macro with id 4 gets a play mode outside the 0 to 2 the loop uses; the round trip still
    // expects no raw bytes for it.
    data->macros[3].playMode = 9;
    return data;
}

class ProfileJsonTest : public ::testing::Test {
protected:
    // Turns a binary profile file into a JSON document, failing the test if the export reports
    // failure.
    std::string Export(const std::string& file)
    {
        std::string document;
        EXPECT_TRUE(ExportProfileJson(file, texts_, document));
        return document;
    }

    // Exports the file, imports the document with no base file, and expects the original bytes
    // back. readableOnly says whether the document must do without a "raw" member, so odd files
    // must need one and ordinary files must not.
    void ExpectRoundTrip(const std::string& file, bool readableOnly)
    {
        const std::string document = Export(file);
        const ProfileJsonImport imported = ImportProfileJson(document, {}, texts_);
        // With no base, the document alone must rebuild the file; on failure the first error is
        // printed.
        ASSERT_TRUE(imported.Succeeded()) << imported.errors.front();
        EXPECT_EQ(FirstDifference(imported.fileBytes, file), std::string::npos);
        EXPECT_EQ(document.find("\"raw\"") == std::string::npos, readableOnly);
    }

    SettingsKey settings_;  // not opened: English
    model::LanguageTexts texts_{TAVRIN_DATA_FOLDER "/", settings_, 1033};
};

TEST_F(ProfileJsonTest, FilesComeBackByteForByte)
{
    // Files the program and the keyboard write say everything in the readable part.
    auto everything = EverythingData();
    ExpectRoundTrip(Encoded(*everything), true);
    auto empty = std::make_unique<ProfileData>();
    CreateDefaultProfileData(*empty);
    ExpectRoundTrip(Encoded(*empty), true);
    // Sample files from the fuzzing corpus, read exactly as stored.
    for (const char* sample : {"profile_file/fresh.tvn", "profile_file/macro_and_texts.tvn"})
        ExpectRoundTrip(ReadFile(std::string(TAVRIN_FUZZ_CORPUS "/") + sample), true);
}

TEST_F(ProfileJsonTest, OddFilesComeBackByteForByteThroughRawBytes)
{
    // Key records are 16 bytes each and start at offset 64, as the text case below reads them.
    const std::string clean = Encoded(*EverythingData());
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    };
    // Macro offsets count from kKeyAreaSize, where the key area ends. One macro takes 16512 bytes,
    // the difference between the error test's lengths 49344 and 32832.
    const std::size_t macros = kKeyAreaSize;
    // Each case changes only bytes that the readable members do not describe, and leaves the file
    // valid. The colour case sets byte 8 of record 5, which EverythingData marked 1. The header
    // case writes offset 48 = 32 + 16, which lies before the first record at 64.
    const std::vector<Case> cases = {
        {"reserved fields and the fourth block",
            [](std::string& f) {
                // Offset 64 + 112 + 12 = 188 is byte 12 of record 7.
                f[64 + 16 * 7 + 12] = 1;
                // Record 3 × 512 + 9 = 1545 lies past the three profiles' 1536 records, in the
                // fourth block.
                f[64 + 16 * (3 * 512 + 9)] = 2;
            }},
        {"a colour mark other than 1", [](std::string& f) { f[64 + 16 * 5 + 8] = 7; }},
        {"bytes after a macro's name and actions, and its isNew flag",
            [&](std::string& f) {
                f[macros + 2 * 60] = 'z';
                f[macros + 502] = 1;
                // The last byte of the first macro.
                f[macros + 16512 - 1] = 9;
            }},
        {"a release other than 1", [&](std::string& f) { f[macros + 16512 + 512 + 8 + 6] = 5; }},
        {"a key section header of another keyboard", [](std::string& f) { f[32 + 16] = 0x55; }},
        {"a text area longer than its texts",
            [](std::string& f) {
                // Four bytes are added after the texts. The header's text-area size (bytes 16 to
                // 19) and total file size (bytes 8 to 11) are then grown to match, low byte first.
                f.append("\x41\x00\x00\x00", 4);
                const std::uint32_t area = static_cast<std::uint8_t>(f[16]) | static_cast<std::uint8_t>(f[17]) << 8
                    | static_cast<std::uint8_t>(f[18]) << 16;
                const std::uint32_t total = static_cast<std::uint32_t>(f.size());
                for (int i = 0; i < 4; ++i) {
                    f[static_cast<std::size_t>(16 + i)] = static_cast<char>((area + 4) >> (8 * i));
                    f[static_cast<std::size_t>(8 + i)] = static_cast<char>(total >> (8 * i));
                }
                // Byte 31 holds the low byte of the sum of bytes 0 to 30. It must be recomputed
                // after the size fields change, or the file check would reject the file.
                unsigned sum = 0;
                for (int i = 0; i < 31; ++i)
                    sum += static_cast<std::uint8_t>(f[static_cast<std::size_t>(i)]);
                f[31] = static_cast<char>(sum);
            }},
        {"two texts sharing their bytes",
            [](std::string& f) {
                // Profile 1's first text key points at the second's text.
                std::size_t first = 0;
                std::size_t second = 0;
                // Finds profile 1's first two text or program keys by their kind byte. An offset
                // is never 0, so first being 0 means nothing has been found yet; the conditional
                // picks which variable takes the offset.
                for (std::size_t r = 0; r < 512 && !second; ++r) {
                    const std::size_t at = 64 + 16 * r;
                    if (f[at] == model::KIND_PROGRAM || f[at] == model::KIND_TEXT)
                        (first ? second : first) = at;
                }
                // Copies the four bytes at offset 4 of the second record, where its text lies,
                // over the first record's, so both records point at the same text.
                std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(second + 4), 4,
                    f.begin() + static_cast<std::ptrdiff_t>(first + 4));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string odd = clean;
        c.change(odd);
        // The changed file must still pass the file check; otherwise the case would test a
        // rejected file rather than raw bytes.
        ASSERT_EQ(CheckProfileFileBytes(odd), ProfileFileProblem::None);
        ExpectRoundTrip(odd, false);
    }
}

TEST_F(ProfileJsonTest, OneChangedKeyIsOneChangedLine)
{
    auto data = EverythingData();
    // Exports the documents before and after one key change and compares them line by line.
    const std::vector<std::string> before = Lines(Export(Encoded(*data)));
    data->Record(1, model::IndexFromCode(0x3A)) = {model::KIND_FUNCTION, 0, 2, 0, 0};  // Caps Lock
    const std::vector<std::string> after = Lines(Export(Encoded(*data)));
    // Equal line counts mean the change added or removed no line.
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(after[i]);
    ASSERT_EQ(changed.size(), 1u);
    // rfind at position 0 tests that the line starts with this text: Caps Lock's entry, indented
    // eight spaces, now holding a function.
    EXPECT_EQ(changed[0].rfind("        \"Caps Lock\": {\"function\": ", 0), 0u) << changed[0];
}

TEST_F(ProfileJsonTest, ADocumentWithoutWholeChangesOnlyWhatItNames)
{
    auto base = EverythingData();
    base->macros.pop_back();  // room for one more
    const std::string baseFile = Encoded(*base);
    // The document has no "whole": true, so the base file supplies everything it does not name.
    // "profile": 2 is profile index 1 in the data, and bank 2's G9 is GRecord(8, 1). Macro 7 is
    // replaced and 300 is added.
    const std::string document = R"({"format": "tavrin-profiles", "version": 1,
        "profiles": [{"profile": 2, "keys": {"Caps Lock": {"key": "A"}, "Q": {"text": "hello"}},
                      "gKeysBank2": {"G9": {"default": true}}}],
        "macros": [{"id": 7, "name": "new seven", "actions": [{"delay": 5, "press": "B"}]},
                   {"id": 300, "name": "added", "actions": []}]})";
    ProfileJsonImport imported = ImportProfileJson(document, baseFile, texts_);
    ASSERT_TRUE(imported.Succeeded()) << imported.errors.front();
    EXPECT_FALSE(imported.whole);
    auto result = std::make_unique<ProfileData>();
    ASSERT_TRUE(DecodeProfileFile(imported.fileBytes, *result));

    const std::size_t caps = model::IndexFromCode(0x3A);
    const std::size_t q = model::IndexFromCode(0x10);
    // The three named records take the document's values; every other record must equal the base.
    for (std::size_t n = 0; n < model::kRecordCount; ++n) {
        const KeyRecord& got = result->records[n];
        if (n == model::RecordNumber(1, caps)) {
            EXPECT_EQ(got.kind, model::KIND_KEY);
            EXPECT_EQ(got.value, 0x1Eu);
            EXPECT_EQ(got.colourKeyFlag, base->records[n].colourKeyFlag);  // marks are not the key's assignment
        } else if (n == model::RecordNumber(1, q)) {
            EXPECT_EQ(result->texts[n], u"hello");
        } else if (n == model::RecordNumber(1, model::GRecord(8, 1))) {
            // "default" gives the G key kind 0, with its own G code kept in aux.
            EXPECT_EQ(got, (KeyRecord{0, model::GCode(8, 1), 0, 0, 0}));
        } else if (got.kind != model::KIND_PROGRAM && got.kind != model::KIND_TEXT) {
            ASSERT_EQ(got, base->records[n]) << "record " << n;
        } else {
            ASSERT_EQ(result->texts[n], base->texts[n]) << "record " << n;
        }
    }
    // 99 base macros plus id 300; id 7 is replaced in place at index 6.
    ASSERT_EQ(result->macros.size(), 100u);
    for (std::size_t m = 0; m < 99; ++m) {
        if (m != 6) {
            EXPECT_EQ(result->macros[m], base->macros[m]) << "macro " << m;
        }
    }
    EXPECT_EQ(model::MacroName(result->macros[6]), u"new seven");
    EXPECT_EQ(result->macros[6].actionCount, 1);
    EXPECT_EQ(result->macros[99].id, 300);
    // A base that is full takes no more.
    base->macros.push_back(base->macros.back());
    base->macros.back().id = 100;
    imported = ImportProfileJson(document, Encoded(*base), texts_);
    EXPECT_EQ(imported.errors, std::vector<std::string>{"macros: with the base file's macros, more than 100"});

    // Without a base, the same document starts from a fresh file.
    imported = ImportProfileJson(document, {}, texts_);
    ASSERT_TRUE(imported.Succeeded());
    ASSERT_TRUE(DecodeProfileFile(imported.fileBytes, *result));
    EXPECT_EQ(result->macros.size(), 2u);
}

TEST_F(ProfileJsonTest, EveryMistakeIsNamedWithItsPlaceAndNothingIsMade)
{
    // head leaves the object open. profile and macro extend it into one profile's keys and one
    // macro, and each case closes what it opened.
    const std::string head = R"({"format": "tavrin-profiles", "version": 1, )";
    const std::string profile = head + R"("profiles": [{"profile": 2, "keys": {)";
    const std::string macro = head + R"("macros": [{"id": 1, )";
    struct Case {
        std::string document;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "(document): a JSON object was expected"},
        {"[]", "(document): a JSON object was expected"},
        {"{\"format\": \"tavrin-profiles\",\n \"version\": 1,,}", "line 2, column 15: a member name was expected"},
        {head + "\"profiles\": []} x", "more text follows the document"},
        {R"({"format": "keymap", "version": 1})", R"(format: "keymap" is not "tavrin-profiles")"},
        {R"({"format": "tavrin-profiles", "version": 2})", "version: 2 is not a version this program reads"},
        {R"({"format": "tavrin-profiles"})", "version: missing"},
        {head + R"("version": 1.5})", "whole number was expected"},
        {head + R"("whole": 1})", "whole: true or false was expected"},
        {profile + R"("Caps Lock": {"function": "Coppy"}}}]})",
            R"(profiles[0].keys["Caps Lock"].function: unknown function "Coppy" (did you mean "Copy"?))"},
        {profile + R"("Capslock": {"key": "A"}}}]})",
            R"(profiles[0].keys["Capslock"]: no key of this keyboard has this name (did you mean "Caps Lock"?))"},
        {profile + R"("A": {"key": "Bee"}}}]})", R"(profiles[0].keys["A"].key: unknown key "Bee")"},
        {profile + R"("A": {"media": "Louder"}}}]})", "unknown media function \"Louder\""},
        {profile + R"("record 256": {"key": "A"}}}]})", "a G key: name it in gKeysBank1 or gKeysBank2"},
        {profile + R"("A": {"key": "B", "macro": 2}}}]})", R"(keys["A"].macro: "key" already says what the key does)"},
        {profile + R"("A": {}}}]})", R"(keys["A"]: says nothing the key does)"},
        {profile + R"("A": {"key": "B", "cycles": 2}}}]})", "only a macro key has cycles"},
        {profile + R"("A": {"text": "x", "value": 4}}}]})", "value is where its text lies"},
        {profile + R"("A": {"disabled": false}}}]})", "only true is meant"},
        {profile + R"("A": {"kind": 70000}}}]})", R"(keys["A"].kind: 70000 is outside 0-65535)"},
        {profile + R"("A": {"text": ")" + std::string(4096, 'x') + R"("}}}]})", "longer than 4095 UTF-16 units"},
        {profile + R"("A": {"key": "B"}, "A": {"disabled": true}}}]})", R"(keys["A"]: this key is named twice)"},
        {profile + R"("A": {"key": "B", "colour": 1}}}]})", R"(keys["A"].colour: unknown member)"},
        {head + R"("profiles": [{"profile": 4}]})", "profiles[0].profile: 4 is outside 1-3"},
        {head + R"("profiles": [{"keys": {}}]})", "profiles[0].profile: missing"},
        {head + R"("profiles": [{"profile": 1}, {"profile": 1}]})",
            "profiles[1].profile: profile 1 is described twice"},
        {head + R"("profiles": [{"profile": 1, "gKeysBank1": {"G0": {"default": true}}}]})", "named G1 to G9"},
        {head + R"("profiles": [{"profile": 1, "colourKeyRecords": [512]}]})",
            "colourKeyRecords[0]: 512 is outside 0-511"},
        {macro + R"("play": "twice"}]})", R"(macros[0].play: unknown play mode "twice")"},
        {macro + R"("name": ")" + std::string(250, 'n') + R"("}]})", "macros[0].name: longer than 249 UTF-16 units"},
        {macro + R"("actions": [{"delay": 5}]}]})", "macros[0].actions[0]: says no key"},
        {macro + R"("actions": [{"delay": -1, "press": "A"}]}]})", "macros[0].actions[0].delay: -1 is outside"},
        {head + R"("macros": [{"name": "no id"}]})", "macros[0].id: missing"},
        {head + R"("unknown": {"deep": [[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]})", "nested too deeply"},
        {head + R"("raw": {"length": 40000, "patches": []}})", "raw: only a whole document"},
        {head + R"("whole": true, "raw": {"length": 10000000, "patches": []}})", "raw.length: longer than the file"},
        {head + R"("whole": true, "raw": {"length": 32832, "patches": [{"at": 100, "hex": "0z"}]}})",
            "raw.patches[0].hex: not hexadecimal"},
        {head + R"("whole": true, "raw": {"length": 32832, "patches": [{"at": 9, "hex": "00"}, {"at": 5, "hex": "00"}]}})",
            "patches go in order"},
        {head + R"("whole": true, "raw": {"length": 32832, "patches": [{"at": 0, "hex": "00"}]}})",
            "raw: with these bytes the file is no longer a valid profile file"},
        // The first key's record made a disabled key under the document's eyes.
        {head + R"("whole": true, "raw": {"length": 32832, "patches": [{"at": 80, "hex": "01"}]}})",
            "raw: the raw bytes change what the document says"},
        // A text's own bytes, a macro's number.
        {head + R"("whole": true, "profiles": [{"profile": 1, "keys": {"A": {"text": "hello"}}}],
            "raw": {"length": 32844, "patches": [{"at": 32832, "hex": "6a00"}]}})",
            "raw: the raw bytes change what the document says"},
        {head + R"("whole": true, "macros": [{"id": 1}],
            "raw": {"length": 49344, "patches": [{"at": 33338, "hex": "09"}]}})",
            "raw: the raw bytes change what the document says"},
        {head + "\"profiles\": \"\xC3\x28\"}", "the text is not UTF-8"},
        {head + R"("whole": true, "profiles": [{"profile": 1, "keys": {"A": {"macro": 99999999999999999999}}}]})",
            "the number is too large"},
    };
    // Every failure must leave fileBytes empty, and at least one message must contain the expected
    // text.
    for (const Case& c : cases) {
        // Only the first 200 characters are traced, since some documents are thousands long.
        SCOPED_TRACE(c.document.substr(0, 200));
        const ProfileJsonImport imported = ImportProfileJson(c.document, {}, texts_);
        ASSERT_FALSE(imported.Succeeded());
        EXPECT_TRUE(imported.fileBytes.empty());
        bool found = false;
        for (const std::string& error : imported.errors)
            found = found || error.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << c.error << "\" in: " << imported.errors.front();
    }
}

TEST_F(ProfileJsonTest, ManyMistakesAreAllToldUpToALimit)
{
    std::string document = R"({"format": "tavrin-profiles", "version": 1, "macros": [)";
    // 120 macros, each with an unknown play mode.
    for (int i = 0; i < 120; ++i)
        document += std::string(i ? "," : "") + R"({"id": 1, "play": "never"})";
    document += "]}";
    const ProfileJsonImport imported = ImportProfileJson(document, {}, texts_);
    // 50 messages plus a summary line. 50 + 70 = 120, so the 120 macros make exactly one error
    // each.
    ASSERT_EQ(imported.errors.size(), 51u);
    // An unknown play mode's message lists the three accepted modes.
    EXPECT_EQ(imported.errors[1], R"(macros[1].play: unknown play mode "never" (once, repeat, until-pressed-again))");
    EXPECT_EQ(imported.errors.back(), "and 70 more errors");
}

TEST(ProfileJsonContent, JsonIsToldFromProfileFilesByItsFirstCharacter)
{
    // Whitespace and a UTF-8 byte order mark are skipped before the first character is checked.
    // Only '{' counts, so an array, an empty string and a binary profile file are not JSON.
    EXPECT_TRUE(LooksLikeJson("  \n{\"format\""));
    EXPECT_TRUE(LooksLikeJson("\xEF\xBB\xBF{"));
    EXPECT_FALSE(LooksLikeJson("FD\x20\x00"));
    EXPECT_FALSE(LooksLikeJson(""));
    EXPECT_FALSE(LooksLikeJson("[1]"));
}

}  // namespace
}  // namespace tavrin::profiles
