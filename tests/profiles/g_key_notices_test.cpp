// What the user is told of the G keys: a press that went wrong, the missing virtual device once,
// and that applied G-key assignments are kept by the program; and the G keys kept when the
// keyboard's profiles are read into a file.
#include "profiles/g_key_notices.h"

#include <gtest/gtest.h>

#include "model/key_table.h"
#include "profiles/g_key_assignments.h"
#include "profiles/settings_store.h"

namespace tavrin::profiles {
namespace {

class GKeyNoticesTest : public ::testing::Test {
protected:
    std::string Text(const char* key) { return texts_.Text(key); }
    GKeyTrouble Trouble(int g) const
    {
        GKeyTrouble trouble;
        trouble.press = {g, 0};
        return trouble;
    }
    SettingsKey settings_;  // not opened: English
    model::LanguageTexts texts_{TAVRIN_DATA_FOLDER "/", settings_, 1033};
};

TEST_F(GKeyNoticesTest, APressThatWentWrongIsToldByItsKeyAndAMissingDeviceOnce)
{
    GKeyNotices withDevice(true);
    GKeyTrouble all = Trouble(2);
    all.refused = true;
    all.notStarted = true;
    all.program = "steam";
    all.untyped = 2;
    all.skipped = 1;
    EXPECT_EQ(withDevice.OfTrouble(all, texts_),
        "G3: " + Text("IDS_GKEY_REFUSED") + "\nG3: " + Text("IDS_GKEY_NOT_STARTED")
            + " \"steam\"\nG3: " + model::FormatNumber(Text("IDS_GKEY_UNTYPED"), 2).value()
            + "\nG3: " + model::FormatNumber(Text("IDS_GKEY_SKIPPED"), 1).value());
    EXPECT_EQ(withDevice.OfTrouble(Trouble(0), texts_), std::nullopt) << "nothing went wrong";

    GKeyNotices withoutDevice(false);
    GKeyTrouble refused = Trouble(0);
    refused.refused = true;
    refused.untyped = 3;  // a text: nothing of it could be sent
    EXPECT_EQ(withoutDevice.OfTrouble(refused, texts_), Text("IDS_GKEY_NO_DEVICE"));
    EXPECT_EQ(withoutDevice.OfTrouble(refused, texts_), std::nullopt) << "said once";
    GKeyTrouble launch = Trouble(1);
    launch.notStarted = true;
    launch.program = "x";
    EXPECT_EQ(withoutDevice.OfTrouble(launch, texts_), "G2: " + Text("IDS_GKEY_NOT_STARTED") + " \"x\"")
        << "launching needs no device, and its failure is still told";
}

TEST_F(GKeyNoticesTest, AppliedGKeysAreSaidToBeKeptByTheProgramOnce)
{
    GKeyNotices notices(true);
    EXPECT_EQ(notices.AfterApply(0, texts_), std::nullopt) << "no G key assigned";
    EXPECT_EQ(notices.AfterApply(2, texts_), Text("IDS_GKEY_APPLIED_NOTICE"));
    EXPECT_EQ(notices.AfterApply(2, texts_), std::nullopt);
    GKeyNotices noDevice(false);
    EXPECT_EQ(noDevice.AfterApply(1, texts_), Text("IDS_GKEY_APPLIED_NOTICE") + "\n" + Text("IDS_GKEY_NO_DEVICE"));
    GKeyTrouble refused;
    refused.refused = true;
    EXPECT_EQ(noDevice.OfTrouble(refused, texts_), std::nullopt) << "the missing device was told with the Apply";
    EXPECT_NE(Text("IDS_GKEY_APPLIED_NOTICE"), model::kMissingText);
}

TEST(GKeyAssignments, AreTakenAndPutBackWithTheirTextsAndCounted)
{
    auto from = std::make_unique<ProfileData>();
    auto to = std::make_unique<ProfileData>();
    const std::size_t launch = model::RecordNumber(2, model::GRecord(8, 1));
    from->records[launch] = {model::KIND_PROGRAM, model::GCode(8, 1), 0, 0, 0};
    from->SetText(launch, u"firefox");
    from->records[model::RecordNumber(0, model::GRecord(0, 0))] = {model::KIND_KEY, model::GCode(0, 0), 0x1E, 0, 0};
    from->records[model::RecordNumber(0, 0x1E)] = {model::KIND_DISABLED, 0, 0, 0, 0};  // not a G key
    EXPECT_EQ(CountGKeyAssignments(*from), 2u);

    // As read from the keyboard: every G key at its default, with its G code.
    const std::size_t unassigned = model::RecordNumber(1, model::GRecord(3, 1));
    to->records[unassigned] = {model::KIND_DEFAULT, model::GCode(3, 1), 0, 0, 0};
    const auto kept = TakeGKeyAssignments(*from);
    EXPECT_EQ(CountGKeyAssignments(kept), 2u);
    PutGKeyAssignments(kept, *to);
    EXPECT_EQ(CountGKeyAssignments(*to), 2u);
    EXPECT_EQ(to->records[unassigned].aux, model::GCode(3, 1)) << "an unassigned G key stays as read";
    EXPECT_EQ(to->texts[launch], u"firefox");
    EXPECT_EQ(to->textBytes, TextByteLength(u"firefox"));
    EXPECT_EQ(to->records[model::RecordNumber(0, 0x1E)].kind, model::KIND_DEFAULT) << "other keys untouched";
}

}  // namespace
}  // namespace tavrin::profiles
