// tavrinctl: the keyboard's profiles from the command line, over the same core as the program.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_results.h"
#include "cli/doctor.h"
#include "cli/keyboard_connection.h"
#include "cli/lighting_command.h"
#include "cli/profile_listing.h"
#include "cli/program_notice.h"
#include "cli/rules_command.h"
#include "device/device_identity.h"
#include "lighting/lighting_modes.h"
#include "model/language_texts.h"
#include "model/shown_text.h"
#include "model/text_encoding.h"
#include "platform/atomic_file.h"
#include "platform/executable_folder.h"
#include "platform/user_folders.h"
#include "profiles/g_key_assignments.h"
#include "profiles/keyboard_changes.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"
#include "profiles/working_file.h"

namespace tavrin::cli {
namespace {

// One command's help texts and entry point; an empty details string makes --help print only usage
// and summary.
struct Command {
    const char* usage;
    const char* summary;
    const char* details;
    int (*run)(const std::vector<std::string>& arguments);
};

// Printed by PrintOverview before the command list, with kFooter after it.
const char* const kOverview = "Usage: tavrinctl COMMAND [ARGUMENTS]\n"
                              "Reads and writes the keyboard's profiles, and checks and lists profile files.\n"
                              "\n"
                              "Commands:\n";
const char* const kFooter = "\n"
                            "'tavrinctl COMMAND --help' tells more about a command. With TOLVEX_EMULATOR set to\n"
                            "a socket path, the commands reach the keyboard emulator instead of the keyboard.\n"
                            "Exit status: 0 success, 1 the keyboard failed or is absent, 2 bad usage or a bad "
                            "file.\n";

// Callers append "/" to reach files beside the tool, so a trailing slash is dropped, e.g.
// "/usr/bin/" becomes "/usr/bin", and an unknown folder becomes ".".
std::string ToolFolder()
{
    std::string folder = platform::ExecutableFolder();
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

// English texts from the language file beside the tool; the settings are never consulted.
const model::LanguageTexts& EnglishTexts()
{
    // Always answers kDefaultLanguage and drops every store, so building the texts neither reads
    // nor changes the user's language setting.
    class English final : public model::LanguageIdStore {
    public:
        std::uint32_t StoredLanguageId() override { return model::kDefaultLanguage; }
        void StoreLanguageId(std::uint32_t) override { }
    };
    // Both are function statics, built on the first call and shared by every later one; english is
    // declared first, so it is constructed before and destroyed after the texts it is given to.
    static English english;
    static const model::LanguageTexts texts(ToolFolder() + "/", english, model::kDefaultLanguage);
    return texts;
}

// Names the macros read from the keyboard; when the language file lacks the entry the text equals
// kMissingText and "Macro" is used instead.
std::u16string MacroNamePrefix()
{
    const std::string prefix = EnglishTexts().Text("IDS_MACRO_NEW_PREFIX", 0);
    return model::Utf16FromUtf8(prefix == model::kMissingText ? "Macro" : prefix);
}

// Every problem CheckProfileFileBytes reports has a text; None leaves the switch and gives
// "accepted". Decode failures elsewhere also borrow the Truncated text.
const char* ProblemText(profiles::ProfileFileProblem problem)
{
    switch (problem) {
    case profiles::ProfileFileProblem::TooShort:
        return "too short to be a profile file";
    case profiles::ProfileFileProblem::WrongFormat:
        return "wrong file format";
    case profiles::ProfileFileProblem::Truncated:
        return "the file is shorter than its header states (truncated)";
    case profiles::ProfileFileProblem::None:
        break;
    }
    return "accepted";
}

// The bytes of a profile file ("-" is standard input), checked; an error message otherwise.
std::optional<std::string> ReadCheckedFile(const std::string& path, std::string& error)
{
    std::error_code code;
    // Existence is checked only for real paths; a failure of the check itself, left in code, reads
    // as no such file.
    if (path != "-" && !std::filesystem::exists(path, code)) {
        error = path + ": no such file";
        return std::nullopt;
    }
    // Standard input is read up to the same limit as files, not to its end whatever its size.
    std::optional<std::string> bytes
        = platform::ReadWholeFile(path == "-" ? "/dev/stdin" : path, profiles::kProfileFileReadLimit);
    if (!bytes) {
        error = path + ": cannot be read, or larger than any profile file";
        return std::nullopt;
    }
    // Callers get either bytes that passed the header check or a filled error, never both.
    const profiles::ProfileFileProblem problem = profiles::CheckProfileFileBytes(*bytes);
    if (problem != profiles::ProfileFileProblem::None) {
        error = path + ": " + ProblemText(problem);
        return std::nullopt;
    }
    return bytes;
}

// Connects and reads what the program reads when a keyboard arrives; an exit status on failure.
std::optional<int> Connect(KeyboardConnection& keyboard, bool arrivalState)
{
    // Open waits up to kKeyboardWait, and the arrival state is read only after a successful open.
    // Success is std::nullopt, so callers write "if (const auto failed = Connect(...)) return
    // *failed;", and any error becomes kDeviceFailure.
    std::string error = keyboard.Open(ToolFolder(), kKeyboardWait);
    if (error.empty() && arrivalState)
        error = keyboard.ReadArrivalState();
    if (error.empty())
        return std::nullopt;
    return Fail(kDeviceFailure, error);
}

// Profiles are stored from 0 and printed from 1; the default-mode value is tested first, then any
// other non-negative index, and anything left counts as unknown.
void PrintActiveProfile(int active)
{
    if (active == profiles::kDefaultModeProfile)
        std::cout << "Active: default mode (the keyboard's own key map)\n";
    else if (active >= 0)
        std::cout << "Active: profile " << active + 1 << "\n";
    else
        std::cout << "Active: unknown (the keyboard did not say)\n";
}

// Needs the arrival state, since the capacity and effects come from keyboard.Info(); a failed read
// of the active profile fails the command after the rest has been printed.
int RunInfo(const std::vector<std::string>&)
{
    ErrorMessages messages;
    KeyboardConnection keyboard(messages);
    if (const auto failed = Connect(keyboard, true))
        return *failed;
    const device::DeviceInfo info(keyboard.Info());
    std::cout << "Macro memory: " << device::MacroCapacityOf(info) << " bytes\n";
    std::cout << "Lighting effects offered:";
    const std::vector<std::uint8_t> modes = device::OfferedModesOf(info);
    if (modes.empty())
        std::cout << " none";
    std::cout << "\n";
    for (std::uint8_t mode : modes) {
        // Each effect's name is looked up by its number in the default language file beside the
        // tool.
        const std::string name = lighting::EffectName(
            model::LanguageFilePath(ToolFolder() + "/", model::kDefaultLanguage), static_cast<int>(mode));
        std::cout << "  " << static_cast<int>(mode) << "  " << name << "\n";
    }
    const int active = keyboard.ActiveProfile().ReadActiveProfile();
    if (active < 0)
        return Fail(kDeviceFailure, "reading the active profile failed");
    PrintActiveProfile(active);
    return kSuccess;
}

// No argument only shows; one argument is written, read back and then shown, "2" becoming index 1.
int RunProfile(const std::vector<std::string>& arguments)
{
    std::optional<int> wanted;
    if (arguments.size() == 1) {
        const std::string& text = arguments[0];
        if (text.size() != 1 || text[0] < '1' || text[0] > '3')
            return Fail(kBadUsage, std::string("profile: the profile is 1, 2 or 3, not ").append(model::Quoted(text)));
        wanted = text[0] - '1';
    }
    ErrorMessages messages;
    ProgramNotice notice;  // told once the keyboard is closed
    // Declared after notice, so it is destroyed first and the notice goes out once the connection
    // has closed.
    KeyboardConnection keyboard(messages);
    if (const auto failed = Connect(keyboard, false))
        return *failed;
    if (wanted) {
        // A write that failed may still have reached the keyboard.
        notice.Add(profiles::kChangedActiveProfile);
        const int written = keyboard.ActiveProfile().WriteActiveProfile(*wanted);
        if (written != device::kDeviceOk)
            return Fail(kDeviceFailure,
                "making profile " + arguments[0] + " active failed: " + device::DeviceResultText(written));
        // Even an accepted write is confirmed by reading the active profile back; a mismatch is a
        // device failure.
        if (keyboard.ActiveProfile().ReadActiveProfile() != *wanted)
            return Fail(kDeviceFailure, "the keyboard did not make profile " + arguments[0] + " active");
    }
    const int active = keyboard.ActiveProfile().ReadActiveProfile();
    if (active < 0)
        return Fail(kDeviceFailure, "reading the active profile failed");
    PrintActiveProfile(active);
    return kSuccess;
}

// Why a backup could not be written to `path` ("-" is standard output), found before the keyboard
// is read; nothing when it can be tried.
std::optional<std::string> BackupTargetProblem(const std::string& path)
{
    // Runs before Connect, so a bad target costs no keyboard traffic.
    if (path.empty())
        return std::string("backup: the file name is empty");
    if (path == "-") {
        // The backup is binary, so a terminal is refused while a pipe or redirected file is
        // accepted.
        if (::isatty(STDOUT_FILENO))
            return std::string("backup: standard output is a terminal; redirect it, or give a file name");
        return std::nullopt;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // A path that does not exist yet is neither a folder nor existing, so it passes the first two
    // checks; the error code is not consulted.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        return path + ": is a folder; give a file name";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return path + ": not a regular file";
    // A bare name such as "out.tvn" has an empty parent, which means the current folder.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    if (!fs::exists(folder, error))
        return path + ": the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error))
        return path + ": " + folder.string() + " is not a folder";
    // Creating the file needs write and search permission on its folder; strerror(errno) gives the
    // reason.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return path + ": cannot write in " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

// The G keys' assignments of the working file: the keyboard has none to back up.
std::optional<profiles::GKeyAssignments> WorkingGKeys()
{
    const std::string documents = platform::DocumentsFolder();
    // No documents folder means no working file and so no G keys.
    if (documents.empty())
        return std::nullopt;
    return profiles::GKeyAssignmentsOfFile(profiles::WorkingFilePath(documents));
}

std::string GKeysBackedUpText(std::size_t count)
{
    return "and " + std::to_string(count)
        + " G-key assignments from Tavrin's working file (the keyboard does not store them)";
}

// main has ensured exactly one argument. The target is vetted, the keyboard connected with its
// arrival state and the working file's G keys read before either branch runs.
int RunBackup(const std::vector<std::string>& arguments)
{
    const std::string& path = arguments[0];
    if (const std::optional<std::string> problem = BackupTargetProblem(path))
        return Fail(kBadUsage, *problem);
    ErrorMessages messages;
    KeyboardConnection keyboard(messages);
    if (const auto failed = Connect(keyboard, true))
        return *failed;
    const std::optional<profiles::GKeyAssignments> gKeys = WorkingGKeys();
    // Zero when there is no working file or it assigns nothing, which keeps the G-key wording out
    // of the messages.
    const std::size_t gKeyCount = gKeys ? profiles::CountGKeyAssignments(*gKeys) : 0;
    if (path != "-") {
        const profiles::KeyboardReadResult read
            = keyboard.Transfer().ReadKeyboardToFile(path, MacroNamePrefix(), gKeys ? &*gKeys : nullptr);
        // A failure the keyboard caused exits with kDeviceFailure; any other, such as the file not
        // being written, with kBadUsage.
        if (!read.Succeeded())
            return Fail(read.KeyboardFailed() ? kDeviceFailure : kBadUsage,
                path + ": not written: " + profiles::DescribeKeyboardRead(read));
        std::cout << "Saved the keyboard's three profiles and macros "
                  << (gKeyCount ? GKeysBackedUpText(gKeyCount) + " " : std::string()) << "to " << path << "\n";
        return kSuccess;
    }
    // For standard output the profiles are read into memory, the G keys put in and the whole file
    // encoded before any byte is written, so a failed read writes nothing.
    auto data = std::make_unique<profiles::ProfileData>();
    const profiles::KeyboardReadResult read = keyboard.Transfer().ReadKeyboard(*data, MacroNamePrefix());
    if (!read.Succeeded())
        return Fail(kDeviceFailure, "not written: " + profiles::DescribeKeyboardRead(read));
    // Held while the data is changed and encoded.
    std::lock_guard lock(data->lock);
    if (gKeys)
        profiles::PutGKeyAssignments(*gKeys, *data);
    // The count goes to standard error because standard output carries the file's bytes.
    if (gKeyCount)  // standard output is the file
        std::cerr << "tavrinctl: the backup holds the keyboard's profiles " << GKeysBackedUpText(gKeyCount) << "\n";
    const std::optional<std::string> bytes = profiles::EncodeProfileFile(*data);
    if (!bytes)
        return Fail(kDeviceFailure, "not written: memory was lacking");
    std::cout.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    std::cout.flush();
    // The stream state after the flush turns a failed write into kBadUsage.
    if (!std::cout)
        return Fail(kBadUsage, "standard output: the profile file could not be written");
    return kSuccess;
}

// Restores checked profile file bytes to the keyboard; `path` names where they came from.
int RestoreBytes(const std::string& bytes, const std::string& path)
{
    // The bytes have passed the header check, so a decode failure here is shown with the
    // truncation text.
    auto loaded = std::make_unique<profiles::ProfileData>();
    if (!profiles::DecodeProfileFile(bytes, *loaded))
        return Fail(kBadUsage, path + ": " + ProblemText(profiles::ProfileFileProblem::Truncated));
    // Checked before connecting, since RestoreData is handed the working file's path and the
    // keyboard is not touched when there is none.
    const std::string documents = platform::DocumentsFolder();
    if (documents.empty())
        return Fail(kBadUsage,
            "no home folder (HOME is unset and the user has no password entry): the working file "
            "has nowhere to go");
    ErrorMessages messages;
    ProgramNotice notice;  // told once the keyboard is closed
    KeyboardConnection keyboard(messages);
    if (const auto failed = Connect(keyboard, true))
        return *failed;
    auto working = std::make_unique<profiles::ProfileData>();
    auto applied = std::make_unique<profiles::ProfileData>();
    const std::string workingFile = profiles::WorkingFilePath(documents);
    const profiles::RestoreResult restored = keyboard.Transfer().RestoreData(*loaded, *working, *applied, workingFile);
    // The notice is added even on failure when the download reports the keyboard changed, so the
    // running program learns of a partly written keyboard.
    if (restored.outcome == profiles::RestoreOutcome::Applied || restored.download.keyboardChanged)
        notice.Add(profiles::kChangedProfiles);
    // Each message is a language key, shown as its English text.
    for (const std::string& key : restored.download.messages)
        messages.ShowMessage(EnglishTexts().Text(key, 0));
    if (restored.outcome == profiles::RestoreOutcome::Applied) {
        std::cout << "Restored " << (path == "-" ? std::string("standard input") : path)
                  << " to the keyboard's three profiles\n";
        // G keys are counted in the working data, not on the keyboard, and reported by whether the
        // working file was saved.
        if (const std::size_t gKeys = profiles::CountGKeyAssignments(*working)) {
            if (restored.workingFile == profiles::WorkingFileSave::Saved)
                std::cout << "Its " << gKeys
                          << " G-key assignments are in Tavrin's working file, not on the keyboard, which does not "
                             "store them: Tavrin performs them while it runs\n";
            else
                std::cout << "Its " << gKeys
                          << " G-key assignments were not kept: the keyboard does not store them, and Tavrin's "
                             "working file "
                          << workingFile << " could not take them\n";
        }
        return kSuccess;
    }
    return Fail(kDeviceFailure, path + ": not restored: " + profiles::DescribeRestoreFailure(restored));
}

// main guarantees one argument; a failed check exits with kBadUsage before the keyboard is opened.
int RunRestore(const std::vector<std::string>& arguments)
{
    const std::string& path = arguments[0];
    std::string error;
    const std::optional<std::string> bytes = ReadCheckedFile(path, error);
    if (!bytes)
        return Fail(kBadUsage, error);
    // The bytes just checked are the ones restored: standard input cannot be read twice, and a file
    // could change in between.
    return RestoreBytes(*bytes, path);
}

// Only reads and checks; the keyboard is never opened.
int RunValidate(const std::vector<std::string>& arguments)
{
    std::string error;
    if (!ReadCheckedFile(arguments[0], error))
        return Fail(kBadUsage, error);
    std::cout << arguments[0] << ": a valid profile file\n";
    return kSuccess;
}

int RunShow(const std::vector<std::string>& arguments)
{
    bool json = false;
    std::string path;
    // --json may stand before or after the file and may repeat; any second other argument is
    // refused.
    for (const std::string& argument : arguments) {
        if (argument == "--json")
            json = true;
        else if (path.empty())
            path = argument;
        else
            return Fail(kBadUsage, "show: one file only");
    }
    if (path.empty())
        return Fail(kBadUsage, "show: which file? ('-' reads standard input)");
    std::string error;
    const std::optional<std::string> bytes = ReadCheckedFile(path, error);
    if (!bytes)
        return Fail(kBadUsage, error);
    auto data = std::make_unique<profiles::ProfileData>();
    // Decoding can still fail after the header check; that is shown with the truncation text.
    if (!profiles::DecodeProfileFile(*bytes, *data))
        return Fail(kBadUsage, path + ": " + ProblemText(profiles::ProfileFileProblem::Truncated));
    // Written as it is made: the listing of a large file never sits in memory whole.
    if (json)
        WriteProfileDataAsJson(std::cout, *data, EnglishTexts());
    else
        WriteProfileListing(std::cout, *data, EnglishTexts());
    return kSuccess;
}

// Export always writes JSON, so --json is accepted and dropped; exactly one other argument must
// remain.
int RunExport(const std::vector<std::string>& arguments)
{
    std::vector<std::string> files;
    for (const std::string& argument : arguments)
        if (argument != "--json")  // the only form export writes
            files.push_back(argument);
    if (files.size() != 1)
        return Fail(kBadUsage, "export: one profile file ('-' reads standard input)");
    std::string error;
    const std::optional<std::string> bytes = ReadCheckedFile(files[0], error);
    if (!bytes)
        return Fail(kBadUsage, error);
    std::string document;
    if (!profiles::ExportProfileJson(*bytes, EnglishTexts(), document))
        return Fail(kBadUsage, files[0] + ": " + ProblemText(profiles::ProfileFileProblem::Truncated));
    std::cout << document;
    std::cout.flush();
    // kBadUsage when standard output could not take the document.
    return std::cout ? kSuccess : Fail(kBadUsage, "standard output: the document could not be written");
}

// The profile file a partial document changes: the keyboard's profiles (with the G keys of the
// working file, as a backup holds them) for a restore, else the target file when it exists.
std::optional<int> ReadImportBase(bool restore, const std::string& target, std::string& base)
{
    // Returns an exit status only on failure; otherwise base holds checked profile file bytes or
    // stays empty. Without --restore, an unnamed or missing target leaves it empty.
    std::error_code code;
    if (!restore) {
        if (target.empty() || !std::filesystem::exists(target, code))
            return std::nullopt;
        std::string error;
        const std::optional<std::string> bytes = ReadCheckedFile(target, error);
        if (!bytes)
            return Fail(kBadUsage, error + " (the document changes this file)");
        base = *bytes;
        return std::nullopt;
    }
    // With --restore the base is the keyboard's current profiles plus the working file's G keys,
    // encoded as a backup would be, so parts the document does not name keep what the keyboard
    // has.
    ErrorMessages messages;
    KeyboardConnection keyboard(messages);
    if (const auto failed = Connect(keyboard, true))
        return *failed;
    auto data = std::make_unique<profiles::ProfileData>();
    const profiles::KeyboardReadResult read = keyboard.Transfer().ReadKeyboard(*data, MacroNamePrefix());
    if (!read.Succeeded())
        return Fail(kDeviceFailure,
            "reading the keyboard's profiles to change them failed: " + profiles::DescribeKeyboardRead(read)
                + "; nothing was written");
    std::lock_guard lock(data->lock);
    if (const std::optional<profiles::GKeyAssignments> gKeys = WorkingGKeys())
        profiles::PutGKeyAssignments(*gKeys, *data);
    std::optional<std::string> bytes = profiles::EncodeProfileFile(*data);
    if (!bytes)
        return Fail(kDeviceFailure, "memory was lacking");
    base = std::move(*bytes);
    return std::nullopt;
}

int RunImport(const std::vector<std::string>& arguments)
{
    std::string source;
    std::string target;
    bool restore = false;
    // --to takes the next argument as its value, so "--to --restore" names a file called
    // --restore; a --to at the end or with an empty value is refused.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--restore") {
            restore = true;
        } else if (arguments[i] == "--to") {
            if (++i == arguments.size() || arguments[i].empty())
                return Fail(kBadUsage, "import: --to needs a file name");
            target = arguments[i];
        } else if (source.empty()) {
            source = arguments[i];
        } else {
            return Fail(kBadUsage, "import: one document only");
        }
    }
    if (source.empty())
        return Fail(kBadUsage, "import: which document? ('-' reads standard input)");
    // The profile file is binary, so with no --to and no --restore a terminal on standard output
    // is refused before the document is read.
    if (target.empty() && !restore && isatty(STDOUT_FILENO))
        return Fail(kBadUsage, "import: standard output is a terminal; give --to FILE, --restore, or redirect it");
    const std::optional<std::string> document
        = platform::ReadWholeFile(source == "-" ? "/dev/stdin" : source, profiles::kJsonDocumentReadLimit);
    if (!document)
        return Fail(kBadUsage, source + ": cannot be read, or larger than any profile document");
    // Checked whole first: a document with mistakes costs no keyboard traffic.
    profiles::ProfileJsonImport imported = profiles::ImportProfileJson(*document, {}, EnglishTexts());
    // The first import, with no base, checks the whole document; only a partial document that
    // passed is imported again over a base, changing just what it names in the target's or
    // keyboard's profiles.
    if (imported.Succeeded() && !imported.whole) {
        std::string base;
        if (const auto failed = ReadImportBase(restore, target, base))
            return *failed;
        // An empty base, as when the target does not exist yet, leaves the first import standing.
        if (!base.empty())
            imported = profiles::ImportProfileJson(*document, base, EnglishTexts());
    }
    if (!imported.Succeeded()) {
        for (const std::string& error : imported.errors)
            std::cerr << "tavrinctl: " << model::EscapedForDisplay(source + ": " + error) << "\n";
        return Fail(kBadUsage, source + ": nothing was written");
    }
    // The file is written first, so with --to and --restore it exists even if the restore then
    // fails, and the restore names it as its source.
    if (!target.empty()) {
        std::string error;
        if (!platform::WriteFileAtomically(target, imported.fileBytes, error))
            return Fail(kBadUsage, target + ": not written: " + error);
        std::cout << "Wrote " << target << " from " << (source == "-" ? std::string("standard input") : source) << "\n";
    }
    if (restore)
        return RestoreBytes(imported.fileBytes, target.empty() ? source : target);
    // With neither --to nor --restore the bytes go to standard output, already checked not to be a
    // terminal.
    if (target.empty()) {
        std::cout.write(imported.fileBytes.data(), static_cast<std::streamsize>(imported.fileBytes.size()));
        std::cout.flush();
        if (!std::cout)
            return Fail(kBadUsage, "standard output: the profile file could not be written");
    }
    return kSuccess;
}

int RunQuit(const std::vector<std::string>&)
{
    // False covers both no running program and one that could not be reached; either exits with
    // kDeviceFailure.
    if (!EndRunningProgram())
        return Fail(kDeviceFailure, "Tavrin is not running");
    std::cout << "Tavrin was told to end.\n";
    return kSuccess;
}

int RunLighting(const std::vector<std::string>& arguments)
{
    return RunLightingCommand(arguments, ToolFolder());
}

int RunColours(const std::vector<std::string>& arguments)
{
    return RunColoursCommand(arguments, ToolFolder());
}

// main checks the argument count against these limits before calling run, so each run function may
// index its required arguments.
struct CommandEntry {
    const char* name;
    std::size_t minArguments;
    std::size_t maxArguments;
    Command command;
};

// The order here is the overview's order; main finds a command by exact name, first match.
const CommandEntry kCommands[] = {
    {"info", 0, 0, {"info", "Shows the keyboard's macro memory, lighting effects and active profile.", "", RunInfo}},
    {"profile", 0, 1,
        {"profile [N]", "Shows the active profile, or makes profile N (1, 2 or 3) active.", "", RunProfile}},
    {"backup", 1, 1,
        {"backup FILE|-", "Saves the keyboard's three profiles and macros to FILE.",
            "FILE is a .tvn profile file in a folder that exists; '-' writes it to standard output.\n"
            "The keyboard does not keep the texts of program and text keys, so FILE holds none.\n"
            "Nor does it store the G keys: their assignments come from Tavrin's working file.",
            RunBackup}},
    {"restore", 1, 1,
        {"restore FILE|-", "Writes FILE's three profiles and macros to the keyboard.",
            "FILE is checked first; '-' reads it from standard input. It also becomes the program's\n"
            "working copy: the working file is saved when it exists. Keys that launch a program or\n"
            "type a text keep their texts only in the working file: the keyboard does not store\n"
            "them, so a later backup cannot read them back. The G keys' assignments go to the\n"
            "working file only: Tavrin performs them while it runs.",
            RunRestore}},
    {"lighting", 0, 64,
        {kLightingUsage, "Shows or changes a profile's lighting effect and its settings.", kLightingDetails,
            RunLighting}},
    {"colours", 0, 6, {kColoursUsage, "Shows or sets the per-key colours of effect 19.", kColoursDetails, RunColours}},
    {"validate", 1, 1, {"validate FILE", "Checks that FILE is a whole, well-formed profile file.", "", RunValidate}},
    {"doctor", 0, 0,
        {"doctor", "Explains whether the keyboard can be used, and if not, why.",
            "Looks at the service library, the emulator's selection, the keyboard's hidraw nodes and\n"
            "whether you may open them (which permission is missing, whether the udev rule is\n"
            "installed), and shows what the keyboard offers when it answers. It also says whether the\n"
            "G keys can act: Tavrin performs them through /dev/uinput, which needs the same rule.\n"
            "Exit status: 0 the keyboard can be used, 1 it cannot (absent, no answer, the library does\n"
            "not load), 3 it is plugged in but its device files refuse you.",
            DoctorCommand}},
    {"export", 1, 1,
        {"export FILE|- [--json]", "Writes FILE's profiles as a JSON document to standard output.",
            "The document names every assignment by key, one per line, with the macros and their\n"
            "actions; 'tavrinctl import' makes the same file from it, byte for byte. What the readable\n"
            "part cannot say is kept as raw bytes. The form is described in the manual page.",
            RunExport}},
    {"import", 1, 4,
        {"import JSON|- [--to FILE] [--restore]", "Makes a profile file from a JSON document.",
            "The whole document is checked first: every mistake is listed with its place, for\n"
            "example profiles[0].keys[\"Caps Lock\"]: unknown function \"Coppy\", and then nothing is\n"
            "written (exit status 2). --to writes the profile file to FILE; --restore writes it to the\n"
            "keyboard as 'restore' does; with neither it goes to standard output. A document without\n"
            "\"whole\": true changes only what it names: in the keyboard's profiles with --restore,\n"
            "else in FILE when it exists.",
            RunImport}},
    {"quit", 0, 0,
        {"quit", "Ends the running Tavrin program, as its tray menu's Exit does.",
            "Useful where the desktop shows no tray. Exit status: 0 the program was told to end, 1 it\n"
            "was not running.",
            RunQuit}},
    {"rules", 0, 4,
        {kRulesUsage, "Lists or changes which profile an application in front gets.", kRulesDetails, RunRulesCommand}},
    {"show", 1, 1,
        {"show FILE|- [--json]", "Lists FILE's key assignments and macros.",
            "Each profile's assignments by key name, and every macro with its actions, delays and\n"
            "cycles. '-' reads the file from standard input; --json prints JSON for scripts.",
            RunShow}},
};

void PrintOverview(std::ostream& out)
{
    out << kOverview;
    for (const CommandEntry& entry : kCommands) {
        std::string usage = entry.command.usage;
        // Usages are padded to 22 characters so summaries line up; a longer one, such as import's,
        // is kept whole and pushes its summary right.
        usage.resize(std::max<std::size_t>(usage.size(), 22), ' ');
        out << "  " << usage << " " << entry.command.summary << "\n";
    }
    out << kFooter;
}

}  // namespace
}  // namespace tavrin::cli

// Reads the command word, answers help requests itself, checks the argument count against the
// table and hands the rest to the command, whose return value becomes the exit status.
int main(int argc, char** argv)
{
    using namespace tavrin::cli;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        // No arguments is a usage error, so the overview goes to standard error.
        PrintOverview(std::cerr);
        return kBadUsage;
    }
    // A help word counts here only as the first argument; after a command it asks for that
    // command's help.
    if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        PrintOverview(std::cout);
        return kSuccess;
    }
    for (const CommandEntry& entry : kCommands) {
        if (arguments[0] != entry.name)
            continue;
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        // A "--help" or "-h" anywhere after the command wins, even where it would be an operand,
        // e.g. "rules add title -h 1" prints the rules help.
        for (const std::string& argument : rest)
            if (argument == "--help" || argument == "-h") {
                std::cout << "Usage: tavrinctl " << entry.command.usage << "\n" << entry.command.summary << "\n";
                if (*entry.command.details)
                    std::cout << entry.command.details << "\n";
                return kSuccess;
            }
        std::size_t count = rest.size();
        // show and export take --json on top of their file, so it is not counted: "show a.tvn
        // --json" counts 1.
        if (arguments[0] == std::string("show") || arguments[0] == std::string("export"))
            count -= static_cast<std::size_t>(std::count(rest.begin(), rest.end(), "--json"));
        if (count < entry.minArguments || count > entry.maxArguments) {
            std::cerr << "Usage: tavrinctl " << entry.command.usage << "\n";
            return kBadUsage;
        }
        return entry.command.run(rest);
    }
    // The unknown word is quoted before printing, and the overview follows on standard error.
    std::cerr << "tavrinctl: unknown command " << tavrin::model::Quoted(arguments[0]) << "\n";
    PrintOverview(std::cerr);
    return kBadUsage;
}
