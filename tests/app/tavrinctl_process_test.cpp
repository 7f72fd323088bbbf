// tavrinctl run as a real process against a real emulator: its commands, exit codes and messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/key_table.h"
#include "profiles/profile_file.h"
#include "support/emulator_process.h"
#include "support/recorded_messages.h"
#include "support/sample_profile.h"
#include "support/temporary_folder.h"

namespace tavrin::testing {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Holds one tavrinctl run: its exit status and what it wrote to standard output and standard
// error. exitCode stays -1 until RunCommand sets it.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test gets a home for tavrinctl's configuration and working file, a folder for the files it
// reads and writes, and an emulator it starts only when it needs one. sample_ is the profile data
// the tests fill and restore.
class TavrinctlProcess : public ::testing::Test {
protected:
    // Runs tavrinctl with a home of its own (its working file lives in the documents folder).
    // `name` tells the standard error files of runs at the same time apart.
    ToolRun Tavrinctl(const std::string& arguments, const std::string& socket = "", const std::string& name = "stderr")
    {
        // Builds one shell command from the environment settings, the program, the arguments and
        // standard error redirected to a file in the home. The arguments are pasted in as they
        // stand, so tests can add shell redirections such as "> file" or "< file".
        const std::string errorFile = home_.File(name);
        std::string command = "HOME='" + home_.Path().string() + "' XDG_CONFIG_HOME='" + home_.File("config") + "' ";
        // An empty socket means this test's emulator; a test can name a socket that does not
        // exist, such as "/nonexistent".
        command += "TOLVEX_EMULATOR='" + (socket.empty() ? emulator_.SocketPath() : socket) + "' ";
        command += "'" + BinaryFolder() + "/tavrinctl' " + arguments + " 2>'" + errorFile + "'";
        ToolRun run;
        // RunCommand returns standard output and sets the exit status; standard error is read back
        // from its file afterwards.
        run.out = RunCommand(command, &run.exitCode);
        std::ifstream error(errorFile);
        run.err.assign(std::istreambuf_iterator<char>(error), {});
        return run;
    }

    // This is the working file in the home's documents folder. Restore rewrites it, and backup
    // takes G-key assignments from it.
    std::string WorkingFile() const { return home_.File("Documents/Tavrin_R2T/$Profile0"); }

    // The sample profile as a file to restore (its path), and a working file for the restore to save.
    std::string WriteSampleAndWorkingFile()
    {
        FillSampleProfile(*sample_);
        const std::string path = files_.File("sample.tvn");
        // EXPECT rather than ASSERT, so a failed save is recorded and the path is still returned.
        EXPECT_TRUE(profiles::SaveProfileFile(path, *sample_));
        EXPECT_TRUE(profiles::CreateDefaultProfileFile(WorkingFile()));
        return path;
    }

    TemporaryFolder home_;
    TemporaryFolder files_;
    EmulatorProcess emulator_;
    std::unique_ptr<profiles::ProfileData> sample_ = std::make_unique<profiles::ProfileData>();
};

TEST_F(TavrinctlProcess, BadUsageAndBadFilesExitWithTwoAndSayWhy)
{
    std::ofstream(files_.File("short.tvn")) << "not a profile";
    // A file of zero bytes this long gets past the length check, so the format check is what
    // refuses it.
    std::string header(32832, '\0');
    std::ofstream(files_.File("garbage.tvn"), std::ios::binary) << header;
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Every case runs against a socket that does not exist, so only info gets as far as
    // connecting, and it exits 1. Usage and file errors exit 2 before any connection, and help
    // exits 0.
    const Case cases[] = {
        {"", 2, "Usage: tavrinctl COMMAND"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"profile 4", 2, "the profile is 1, 2 or 3"},
        {"backup", 2, "Usage: tavrinctl backup FILE"},
        {"show a b", 2, "Usage: tavrinctl show"},
        {"validate '" + files_.File("none.tvn") + "'", 2, "none.tvn: no such file"},
        {"validate '" + files_.File("short.tvn") + "'", 2, "short.tvn: too short to be a profile file"},
        {"restore '" + files_.File("garbage.tvn") + "'", 2, "garbage.tvn: wrong file format"},
        {"show '" + files_.File("garbage.tvn") + "' --json", 2, "wrong file format"},
        {"restore --help", 0, ""},
        {"--help", 0, ""},
        {"backup ''", 2, "the file name is empty"},
        {"backup '" + files_.Path().string() + "'", 2, "is a folder"},
        {"backup '" + files_.File("typo/backup.tvn") + "'", 2, "typo does not exist"},
        {"info", 1, "socket /nonexistent does not exist"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tavrinctl(c.arguments, "/nonexistent");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
    // The help texts go to standard output, unlike the errors above.
    EXPECT_NE(Tavrinctl("--help").out.find("restore FILE"), std::string::npos);
    EXPECT_NE(Tavrinctl("restore --help").out.find("a later backup cannot read them back"), std::string::npos);
    // The mistyped backup path was refused without creating its missing folder.
    EXPECT_FALSE(std::filesystem::exists(files_.File("typo"))) << "no folder is made for a mistyped path";
}

TEST_F(TavrinctlProcess, WithoutAKeyboardDeviceCommandsExitWithOne)
{
    ASSERT_TRUE(emulator_.Start({"--unplugged"}));
    // With the emulator reporting no keyboard, a device command exits 1 rather than the 2 used for
    // bad usage.
    const ToolRun run = Tavrinctl("info");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no keyboard is connected"), std::string::npos) << run.err;
}

TEST_F(TavrinctlProcess, InfoAndProfileReadAndSwitchTheKeyboard)
{
    ASSERT_TRUE(emulator_.Start());
    const ToolRun info = Tavrinctl("info");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Macro memory: "), std::string::npos) << info.out;
    // The info listing includes the lighting effects by number and name.
    EXPECT_NE(info.out.find("19  "), std::string::npos) << "the effects, numbered and named: " << info.out;

    // tavrinctl numbers profiles from 1 while the emulator numbers them from 0, so the emulator's
    // profile 0 reads as profile 1.
    EXPECT_EQ(Tavrinctl("profile 3").out, "Active: profile 3\n");
    EXPECT_EQ(Tavrinctl("profile").out, "Active: profile 3\n");
    emulator_.Control("profile 0");
    EXPECT_EQ(Tavrinctl("profile").out, "Active: profile 1\n");

    // The identity answers, the settings records do not: that is no profile at all.
    emulator_.Control("fault unplug-after 1");
    // Nothing goes to standard output when the read fails halfway; only the error is reported.
    const ToolRun cut = Tavrinctl("profile");
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.out, "");
    EXPECT_NE(cut.err.find("reading the active profile failed"), std::string::npos) << cut.err;
}

TEST_F(TavrinctlProcess, RestoreThenBackupGivesBackTheAssignmentsAndMacros)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string restored = WriteSampleAndWorkingFile();

    const ToolRun restore = Tavrinctl("restore '" + restored + "'");
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    // Equal sizes show that the restore rewrote the working file with the restored profiles.
    EXPECT_EQ(std::filesystem::file_size(WorkingFile()), std::filesystem::file_size(restored))
        << "the working file now holds the restored profiles";

    const std::string backup = files_.File("backup.tvn");
    const ToolRun run = Tavrinctl("backup '" + backup + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The backup is checked three ways: tavrinctl validates it, the library loads it, and its keys
    // and macros match the sample.
    EXPECT_EQ(Tavrinctl("validate '" + backup + "'").exitCode, 0);
    auto back = std::make_unique<profiles::ProfileData>();
    ASSERT_TRUE(profiles::LoadProfileFile(backup, *back));
    ExpectSameKeyboardContent(*sample_, *back);

    const std::string piped = files_.File("piped.tvn");
    // "-" sends the backup to standard output, which the shell redirects to a file, and its bytes
    // must match the backup written to a named file.
    ASSERT_EQ(Tavrinctl("backup - > '" + piped + "'").exitCode, 0);
    EXPECT_EQ(ReadBytes(piped), ReadBytes(backup)) << "standard output gets the same file";

    const ToolRun listing = Tavrinctl("show '" + backup + "'");
    EXPECT_EQ(listing.exitCode, 0);
    // Each fragment is one piece of the text listing: a key assignment, a macro assignment, a
    // macro's summary, and one of its timed actions.
    for (const char* line : {"Profile 1\n  A                key B\n", "  F1               macro 1 \"Copy\"\n",
             "  1 \"Copy\", cycles 2, play once, 4 actions\n", "        30 ms  press   C\n"})
        EXPECT_NE(listing.out.find(line), std::string::npos) << line << "\nin\n" << listing.out;
    // show also reads standard input with "-", and --json prints each assignment as a record.
    const ToolRun json = Tavrinctl("show - --json < '" + backup + "'");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("{\"record\":30,\"key\":\"A\",\"kind\":\"key\",\"value\":48"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"name\":\"Double click\",\"cycles\":1"), std::string::npos);
}

// The keyboard stores no G key: a restore says where their assignments went, a backup takes them
// from the working file, and the listing marks them as the program's.
TEST_F(TavrinctlProcess, GKeyAssignmentsAreKeptByTheWorkingFileAndSaidToBe)
{
    ASSERT_TRUE(emulator_.Start());
    FillSampleProfile(*sample_);
    const std::size_t g1 = model::GRecord(0, 0);
    // The first profile gets a program assignment on a G key, with the program's command line
    // stored as the record's text.
    sample_->Record(0, g1) = {model::KIND_PROGRAM, model::GCode(0, 0), 0, 0, 0};
    sample_->SetText(model::RecordNumber(0, g1), u"firefox --new-window");
    const std::string restored = files_.File("with-g.tvn");
    ASSERT_TRUE(profiles::SaveProfileFile(restored, *sample_));

    // No working file exists yet, so the restore reports the G-key assignment as not kept.
    const ToolRun early = Tavrinctl("restore '" + restored + "'");
    ASSERT_EQ(early.exitCode, 0) << early.err;
    EXPECT_NE(early.out.find("1 G-key assignments were not kept"), std::string::npos)
        << "no working file yet: nothing keeps them, and that is said\n"
        << early.out;

    // With a working file present, the same restore keeps the G-key assignment there.
    ASSERT_TRUE(profiles::CreateDefaultProfileFile(WorkingFile()));
    const ToolRun restore = Tavrinctl("restore '" + restored + "'");
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_NE(restore.out.find("Its 1 G-key assignments are in Tavrin's working file, not on the keyboard"),
        std::string::npos)
        << restore.out;

    const std::string backup = files_.File("backup.tvn");
    const ToolRun saved = Tavrinctl("backup '" + backup + "'");
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // backup combines what the keyboard holds with the G-key assignment taken from the working
    // file.
    EXPECT_NE(saved.out.find("and 1 G-key assignments from Tavrin's working file"), std::string::npos) << saved.out;
    const ToolRun listing = Tavrinctl("show '" + backup + "'");
    EXPECT_NE(listing.out.find("  G1 (bank 1)      program \"firefox --new-window\"  [by Tavrin]\n"), std::string::npos)
        << listing.out;
    EXPECT_NE(listing.out.find("the keyboard does not store G keys"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("  A                key B\n"), std::string::npos) << "other keys are not marked";
    const std::string piped = files_.File("piped.tvn");
    // With the backup on standard output, the G-key notice goes to standard error so that the file
    // stays intact.
    const ToolRun toOutput = Tavrinctl("backup - > '" + piped + "'");
    EXPECT_NE(toOutput.err.find("G-key assignments from Tavrin's working file"), std::string::npos)
        << "told beside the file, not in it: " << toOutput.err;
    const ToolRun json = Tavrinctl("show '" + piped + "' --json");
    EXPECT_NE(json.out.find("\"key\":\"G1 (bank 1)\",\"kind\":\"program\""), std::string::npos) << json.out;
    // The JSON form marks the assignment as not stored by the keyboard.
    EXPECT_NE(json.out.find("\"storedByKeyboard\":false"), std::string::npos) << json.out;
}

TEST_F(TavrinctlProcess, ExportImportGivesTheSameFileAndAPartialDocumentChangesOnlyWhatItNames)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string sample = WriteSampleAndWorkingFile();
    const std::string document = files_.File("sample.json");
    // export writes the document to standard output, and the shell sends it to a file.
    const ToolRun exported = Tavrinctl("export '" + sample + "' > '" + document + "'");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(ReadBytes(document).find("        \"A\": {\"key\": \"B\"},\n"), std::string::npos) << ReadBytes(document);
    const std::string copy = files_.File("copy.tvn");
    // Importing the exported document must give back the sample's exact bytes, both with --to and
    // with the document on standard input.
    const ToolRun imported = Tavrinctl("import '" + document + "' --to '" + copy + "'");
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(sample));
    EXPECT_EQ(Tavrinctl("import - < '" + document + "' > '" + files_.File("piped.tvn") + "'").exitCode, 0);
    EXPECT_EQ(ReadBytes(files_.File("piped.tvn")), ReadBytes(sample));

    // A document with mistakes: each named, nothing written, the target as it was.
    std::ofstream(files_.File("bad.json")) << R"({"format": "tavrin-profiles", "version": 1, "whole": true,
        "profiles": [{"profile": 1, "keys": {"Caps Lock": {"function": "Coppy"}, "Tab": {"key": "Nope"}}}]})";
    // A bad document exits 2 and names each mistake by its path in the document. The target file
    // keeps its earlier bytes.
    const ToolRun bad = Tavrinctl("import '" + files_.File("bad.json") + "' --to '" + copy + "' --restore");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(
        bad.err.find(R"(profiles[0].keys["Caps Lock"].function: unknown function "Coppy" (did you mean "Copy"?))"),
        std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find(R"(profiles[0].keys["Tab"].key: unknown key "Nope")"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("nothing was written"), std::string::npos) << bad.err;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(sample));

    // The keyboard holds the sample; a document naming one key changes that key alone.
    ASSERT_EQ(Tavrinctl("restore '" + sample + "'").exitCode, 0);
    // The keyboard now holds the sample, so a change made by the one-key document can be seen
    // against it.
    std::ofstream(files_.File("one.json")) << R"({"format": "tavrin-profiles", "version": 1,
        "profiles": [{"profile": 1, "keys": {"S": {"key": "D"}}}]})";
    const ToolRun partial = Tavrinctl("import '" + files_.File("one.json") + "' --restore");
    ASSERT_EQ(partial.exitCode, 0) << partial.err;
    EXPECT_NE(partial.out.find("Restored"), std::string::npos) << partial.out;
    const std::string backup = files_.File("after.tvn");
    ASSERT_EQ(Tavrinctl("backup '" + backup + "'").exitCode, 0);
    auto after = std::make_unique<profiles::ProfileData>();
    ASSERT_TRUE(profiles::LoadProfileFile(backup, *after));
    // The S key's record must now be a plain key assignment, as the document asked. After the
    // sample's record is put back, everything must match the sample, which shows that no other key
    // changed.
    const std::size_t s = model::IndexFromCode(0x1F);
    EXPECT_EQ(after->Record(0, s), (model::KeyRecord{model::KIND_KEY, 0, 0x20, 0, 0}));
    after->Record(0, s) = sample_->Record(0, s);
    ExpectSameKeyboardContent(*sample_, *after);
}

// The documents export writes, and those written by hand that import takes, follow the published
// JSON Schema; the schema is not so loose that it takes anything.
TEST_F(TavrinctlProcess, DocumentsFollowTheSchema)
{
    const std::string sample = WriteSampleAndWorkingFile();
    // TAVRIN_SOURCE_FOLDER is a string literal, so the adjacent literals join into one path.
    const std::string schema = TAVRIN_SOURCE_FOLDER "/docs/profile-json.schema.json";
    // Returns an empty string when the Python jsonschema check passes, otherwise its output and
    // exit status, so a failure shows why.
    const auto valid = [&](const std::string& path) {
        int status = -1;
        const std::string output
            = RunCommand("/usr/bin/python3 -c 'import json, sys, jsonschema; "
                         "jsonschema.validate(json.load(open(sys.argv[1])), json.load(open(sys.argv[2])))' '"
                    + path + "' '" + schema + "' 2>&1",
                &status);
        return status == 0 ? std::string() : output + " (exit " + std::to_string(status) + ")";
    };
    std::vector<std::string> documents;
    // Each seed in the fuzz corpus is imported to a profile file and exported again, and both the
    // seed and the export are validated.
    for (const auto& seed : std::filesystem::directory_iterator(TAVRIN_SOURCE_FOLDER "/fuzz/corpus/profile_json")) {
        documents.push_back(seed.path().string());
        const std::string made = files_.File(seed.path().stem().string() + ".tvn");
        ASSERT_EQ(Tavrinctl("import '" + seed.path().string() + "' --to '" + made + "'").exitCode, 0) << seed.path();
        documents.push_back(made + ".json");
        ASSERT_EQ(Tavrinctl("export '" + made + "' > '" + documents.back() + "'").exitCode, 0);
    }
    documents.push_back(files_.File("sample.json"));
    ASSERT_EQ(Tavrinctl("export '" + sample + "' > '" + documents.back() + "'").exitCode, 0);
    for (const std::string& document : documents)
        EXPECT_EQ(valid(document), "") << document << ":\n" << ReadBytes(document).substr(0, 2000);

    std::ofstream(files_.File("loose.json")) << R"({"format": "tavrin-profiles", "version": 1,
        "profiles": [{"profile": 1, "keys": {"A": {"key": "B", "macro": 3}}}]})";
    // A key with both "key" and "macro" must be refused by the schema.
    EXPECT_NE(valid(files_.File("loose.json")), "") << "two members that say what a key does";
}

TEST_F(TavrinctlProcess, RulesAreChangedALineAtATimeAndChecked)
{
    // The rules file lives in the home's configuration folder.
    const std::string path = home_.File("config/Tavrin_Halvern/profile-rules.txt");
    // With no file yet, the listing says there are no rules and that otherwise the active profile
    // is left as it is.
    EXPECT_EQ(Tavrinctl("rules").out, "No rules.\nOtherwise: left as it is\n");
    EXPECT_EQ(Tavrinctl("rules add app 'steam_app_*' 2").exitCode, 0);
    EXPECT_EQ(Tavrinctl("rules add title '*Blender*' 3").exitCode, 0);
    EXPECT_EQ(Tavrinctl("rules otherwise 1").exitCode, 0);
    // A line of the person's own: kept through every change, and told as left out.
    std::ofstream(path, std::ios::app) << "# my games\nwindow x = 1\n";
    // The hand-added line is not in rule form: the listing leaves it out and names its line number
    // on standard error, while the comment line stays silent.
    const ToolRun listed = Tavrinctl("rules");
    EXPECT_EQ(listed.out, "1  app steam_app_* = 2\n2  title *Blender* = 3\nOtherwise: profile 1\n");
    EXPECT_NE(listed.err.find("profile-rules.txt:10: a rule starts with"), std::string::npos) << listed.err;

    // Each check gives the chosen profile and the rule that chose it. The title "scene - BLENDER"
    // matches *Blender* although its case differs, and an app no rule matches falls to the
    // otherwise profile.
    const std::pair<const char*, const char*> checks[] = {
        {"--check steam_app_570", "profile 2 (rule 1: app steam_app_* = 2)\n"},
        {"--check org.blender 'scene - BLENDER'", "profile 3 (rule 2: title *Blender* = 3)\n"},
        {"--check foot", "profile 1 (no rule matches)\n"},
    };
    for (const auto& [arguments, said] : checks)
        EXPECT_EQ(Tavrinctl(std::string("rules ") + arguments).out, said) << arguments;

    // Removing rule 1 takes out its line but leaves the hand-written lines in place.
    EXPECT_EQ(Tavrinctl("rules remove 1").exitCode, 0);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.find("steam_app_"), std::string::npos);
    EXPECT_NE(text.find("# my games\nwindow x = 1\n"), std::string::npos) << text;
    // Each change is refused with exit 2 and a reason: rule 2 no longer exists after the removal,
    // 4 is no profile, window is not an accepted kind, and 0 is no profile.
    for (const char* bad : {"rules remove 2", "rules add app x 4", "rules add window x 1", "rules otherwise 0"}) {
        const ToolRun run = Tavrinctl(bad);
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_FALSE(run.err.empty()) << bad;
    }
    // The file is byte for byte as it was before the refused changes.
    EXPECT_EQ(ReadBytes(path), text) << "a refused change writes nothing";
}

TEST_F(TavrinctlProcess, RestoreReadsStandardInput)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string restored = WriteSampleAndWorkingFile();
    // With "-", restore reads the profile file from standard input and says so in its message.
    const ToolRun run = Tavrinctl("restore - < '" + restored + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Restored standard input to the keyboard's three profiles\n");
    // The working file ends as an exact copy of the restored file.
    EXPECT_EQ(ReadBytes(WorkingFile()), ReadBytes(restored));
}

TEST_F(TavrinctlProcess, AnUnplugDuringARestoreFailsPromptlyAndKeepsTheWorkingFileWhole)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string restored = WriteSampleAndWorkingFile();

    // The connection's own reads (identity, default key map) come first; the unplug falls inside
    // the macro download.
    emulator_.Control("fault unplug-after 20");
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = Tavrinctl("restore '" + restored + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("writing to the keyboard failed"), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find("the working file now holds the file's contents while the keyboard may not"), std::string::npos)
        << run.err;
    // The failure must come within ten seconds rather than after long waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    RecordedMessages messages;
    // Even after the failed write, the working file is a whole profile file that validates.
    EXPECT_EQ(profiles::ValidateProfileFile(WorkingFile(), messages), profiles::kProfileFileAccepted);
}

}  // namespace
}  // namespace tavrin::testing

namespace tavrin::testing {
namespace {

// Cuts the hex string of the settings out of the emulator's dump. It skips the 13 characters of
// "settings": " and takes the next 210 hex digits, which are 105 bytes; when the field is missing
// it returns an empty string.
std::string SettingsHex(const std::string& dump)
{
    const std::size_t at = dump.find("\"settings\": \"");
    return at == std::string::npos ? std::string() : dump.substr(at + 13, 210);
}

TEST_F(TavrinctlProcess, LightingRefusesBadValuesBeforeSendingAndSetsGoodOnes)
{
    // In the default emulator's info listing above, 19 appears among the effects; under --modes
    // 1-10, effect 19 is among the values refused below.
    ASSERT_TRUE(emulator_.Start({"--modes", "1-10"}));
    const std::string before = SettingsHex(emulator_.Control("dump"));
    // Every one of these must fail with exit 2 and a reason.
    for (const char* bad : {"--brightness 30", "--effect 19", "--effect 1 --direction up", "--report-rate 300",
             "--brightness 3 --effect Rings"}) {
        const ToolRun run = Tavrinctl(std::string("lighting ") + bad);
        EXPECT_EQ(run.exitCode, 2) << bad << ": " << run.err;
        EXPECT_FALSE(run.err.empty()) << bad;
    }
    // The emulator's settings bytes are unchanged, so every refusal came before anything was sent.
    EXPECT_EQ(SettingsHex(emulator_.Control("dump")), before) << "nothing was sent";

    const ToolRun set = Tavrinctl("lighting --profile 2 --effect Breathing --colour 0000ff --brightness 12 --json");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("\"name\": \"Breathing\""), std::string::npos) << set.out;
    const std::string after = SettingsHex(emulator_.Control("dump"));
    // A hex offset is twice the byte offset: byte 35 + 3 starts at character 76, and the two bytes
    // there read 05 and 0c, which are effect 5 and brightness 12.
    EXPECT_EQ(after.substr(2 * (35 + 3), 4), "050c") << "profile 2's effect 5 at brightness 12";
    // The four bytes from byte 35 + 7 read 000000ff once the colour 0000ff has been given.
    EXPECT_EQ(after.substr(2 * (35 + 7), 8), "000000ff") << "a colour turns colourful off";

    // The emulator's profile 3 lies past tavrinctl's profile 3, and the refusal calls it the
    // default mode.
    emulator_.Control("profile 3");
    const ToolRun defaultMode = Tavrinctl("lighting --brightness 1");
    EXPECT_EQ(defaultMode.exitCode, 2);
    EXPECT_NE(defaultMode.err.find("default mode"), std::string::npos) << defaultMode.err;
}

TEST_F(TavrinctlProcess, ColoursPaintTheListedKeysAndKeepThemInTheLayout)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string file = files_.File("wasd.txt");
    // Key names are matched with colours given in either case of hex digit.
    std::ofstream(file) << "# WASD\nW=FF0000\nA=ff0000\nS=FF0000\nD=FF0000\nFn=00FF00\n";
    // Sets profile 1's layout 4 from the file.
    const ToolRun set = Tavrinctl("colours --profile 1 --layout 4 --set '" + file + "'");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const ToolRun shown = Tavrinctl("colours --profile 1");
    EXPECT_NE(shown.out.find("W=FF0000\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Fn=00FF00\n"), std::string::npos) << shown.out;
    const ToolRun layout = Tavrinctl("colours --profile 1 --layout 4");
    EXPECT_NE(layout.out.find("D=FF0000\n"), std::string::npos) << layout.out;
    // The layout read back lists every key, and Esc, which was never in the file, reads red.
    EXPECT_NE(layout.out.find("Esc=FF0000\n"), std::string::npos) << "a key never saved reads red";

    std::ofstream(file) << "W=FF0000\nG1=00FF00\n";
    const ToolRun bad = Tavrinctl("colours --set '" + file + "'");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

// Two restores at once, over and over: each tavrinctl holds the keyboard from its first request to
// its last, so the keyboard ends with one file's profiles whole, the emulator never sees one's
// request inside the other's bracket, and both say what they did.
TEST_F(TavrinctlProcess, TwoRestoresAtOnceNeverInterleave)
{
    ASSERT_TRUE(emulator_.Start());
    const std::string sample = WriteSampleAndWorkingFile();
    auto plainData = std::make_unique<profiles::ProfileData>();
    profiles::CreateDefaultProfileData(*plainData);
    const std::string plain = files_.File("plain.tvn");
    ASSERT_TRUE(profiles::SaveProfileFile(plain, *plainData));
    // Restores are first run in sequence to learn the memory each file leaves: plain, then sample,
    // then plain again, so each reading follows a restore of the other file.
    const auto restore = [&](const std::string& file) { return Tavrinctl("restore '" + file + "'"); };
    // The keyboard after one restore and then the other, in either order (a shorter macro block
    // leaves the end of a longer one behind it).
    ASSERT_EQ(restore(plain).exitCode, 0);
    ASSERT_EQ(restore(sample).exitCode, 0);
    // KeyMapsAndMacrosOf picks the key maps and macros out of the emulator's memory dump.
    const std::string sampleMemory = KeyMapsAndMacrosOf(emulator_.MemoryDump());
    ASSERT_EQ(restore(plain).exitCode, 0);
    const std::string plainMemory = KeyMapsAndMacrosOf(emulator_.MemoryDump());
    // The two states must differ, otherwise a whole result could not show which file won.
    ASSERT_NE(plainMemory, sampleMemory);
    ASSERT_FALSE(plainMemory.empty());

    // A run may still refuse honestly (an answer of the other program's reached it late, under a
    // heavy load): that is told and writes nothing, and is counted apart from faults.
    const auto toldHonestly
        = [](const ToolRun& run) { return run.exitCode == 0 || (run.exitCode == 1 && !run.err.empty()); };
    constexpr int kTrials = 10;
    int faults = 0;
    int refusals = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        // Clears the emulator's record of request brackets, so each trial checks only its own two
        // runs.
        emulator_.Control("brackets reset");
        ToolRun first, second;
        // The second run names its own standard error file so the two simultaneous runs never
        // write the same one; first and second are read only after the join.
        std::thread other([&] { second = Tavrinctl("restore '" + plain + "'", "", "second"); });
        first = restore(sample);
        other.join();
        const std::string memory = KeyMapsAndMacrosOf(emulator_.MemoryDump());
        const std::optional<EmulatorBrackets> brackets = emulator_.Brackets();
        // whole means the keyboard holds one file's state exactly; apart means the emulator
        // recorded brackets and none interleaved; told means each run succeeded or exited 1 with a
        // reason.
        const bool whole = memory == sampleMemory || memory == plainMemory;
        const bool apart = brackets && !brackets->Interleaved();
        const bool told = toldHonestly(first) && toldHonestly(second);
        EXPECT_TRUE(whole) << "trial " << trial << ": the keyboard holds neither file whole";
        EXPECT_TRUE(apart) << "trial " << trial << ": the brackets interleaved";
        EXPECT_TRUE(told) << "trial " << trial << ": " << first.err << second.err;
        // A trial counts as one fault if any of its three checks failed.
        faults += whole && apart && told ? 0 : 1;
        // Each trial adds up to two refusals, one for each run.
        refusals += (first.exitCode != 0) + (second.exitCode != 0);
    }
    // Refusals may reach at most half the trial count, here 5 of the 20 runs.
    EXPECT_LE(refusals, kTrials / 2) << "nearly every run should go through";
    // The summary goes to standard output, beside the test log.
    std::printf("two restores at once: %d trials, %d faults, %d runs refused and said so\n", kTrials, faults, refusals);
}

}  // namespace
}  // namespace tavrin::testing
