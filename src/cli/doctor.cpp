/*
 * Diagnoses whether the keyboard can be used and prints the reasons as plain sentences. RunDoctor
 * reads everything through a DoctorSetup, whose callbacks SystemDoctorSetup binds to the real
 * library loader, environment, device files and uinput check, so a test can hand it a fake system
 * instead. It first tries the service library, then takes one of two paths: with an emulator
 * selected it checks the socket and talks to the emulator; otherwise it lists the keyboard's
 * hidraw nodes and udev rules and reports on each. Verdicts are picked in a fixed order, and the
 * keyboard or emulator is spoken to only after every earlier check on its path has passed.
 */
#include "cli/doctor.h"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "cli/command_results.h"
#include "cli/keyboard_connection.h"
#include "device/device_identity.h"
#include "lighting/lighting_modes.h"
#include "model/language_texts.h"
#include "platform/executable_folder.h"
#include "platform/tolvex_binding.h"
#include "profiles/g_key_devices.h"
#include "tolvex/tolvex.h"

namespace tavrin::cli {
namespace {

// Upper-case hexadecimal, zero-padded to at least `digits` characters: Hex(0x1A, 4) gives "001A",
// and a value needing more digits is printed whole, not cut.
std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Names a user for the report; when the password database has no entry for the id, only the bare
// number is shown, e.g. "uid 1001".
std::string UserName(uid_t user)
{
    if (const passwd* entry = ::getpwuid(user))
        return std::string(entry->pw_name) + " (uid " + std::to_string(user) + ")";
    return "uid " + std::to_string(user);
}

// The group counterpart of UserName, with the same fallback to the bare id when the group database
// has no entry.
std::string GroupName(gid_t id)
{
    if (const struct group* entry = ::getgrgid(id))
        return std::string(entry->gr_name) + " (gid " + std::to_string(id) + ")";
    return "gid " + std::to_string(id);
}

// Names a hidraw node by its usage page and usage. If either one could not be read, the first
// sentence is the answer; a pair matching none of the three known interfaces is printed in hex,
// e.g. "usage page 0x1234, usage 0x0001".
std::string InterfaceName(const platform::HidrawNode& node)
{
    if (!node.usagePage || !node.usage)
        return "an interface whose report descriptor could not be read";
    const unsigned page = *node.usagePage;
    const unsigned usage = *node.usage;
    if (page == TOLVEX_CONTROL_USAGE_PAGE && usage == TOLVEX_CONTROL_USAGE)
        return "the control interface (settings, key maps, macros)";
    if (page == TOLVEX_CONSUMER_USAGE_PAGE && usage == TOLVEX_CONSUMER_USAGE)
        return "the media keys interface";
    if (page == TOLVEX_KEY_STATUS_USAGE_PAGE && usage == TOLVEX_KEY_STATUS_USAGE)
        return "the key status interface (lock lights, bank, macro play)";
    return "another interface (usage page 0x" + Hex(page, 4) + ", usage 0x" + Hex(usage, 4) + ")";
}

// Words for a nonzero set of missing access bits: both bits give "read or write", the read bit
// alone gives "read", and anything else gives "write". RefusalReason calls it only when something
// is missing.
const char* AccessWords(unsigned access)
{
    if (access == (platform::kReadAccess | platform::kWriteAccess))
        return "read or write";
    return access == platform::kReadAccess ? "read" : "write";
}

bool IsMember(const platform::Identity& who, gid_t group)
{
    for (const gid_t member : who.groups)
        if (member == group)
            return true;
    return false;
}

// Why this user may not open the node, from its owner, group, mode and access list.
std::string RefusalReason(const platform::NodeFacts& facts, const platform::Identity& who)
{
    const unsigned wanted = platform::kReadAccess | platform::kWriteAccess;
    // The bits this user lacks. With only read allowed, missing is the write bit and the sentence
    // begins "you may not write it".
    const unsigned missing = wanted & ~platform::AllowedAccess(facts, who);
    // Permissions that would allow both mean the refusal came from somewhere other than owner,
    // group, mode or access list, so none of those details are given.
    if (missing == 0)
        return "its permissions allow it, yet the system refused (a security policy may forbid it)";
    char mode[8];
    // The mode as four octal digits, e.g. a mode of 0660 prints as "0660".
    std::snprintf(mode, sizeof mode, "%04o", facts.mode);
    std::string reason = std::string("you may not ") + AccessWords(missing) + " it. It belongs to user "
        + UserName(facts.owner) + " and group " + GroupName(facts.group) + " with mode " + mode + "; you are "
        + (IsMember(who, facts.group) ? "" : "not ") + "in that group";
    // Only user entries of the access list are named. The three endings cover an empty list, a
    // list with no user entries, and a list of users joined by commas, e.g. two users give "names
    // X, Y but not you".
    std::vector<std::string> named;
    for (const platform::AclEntry& entry : facts.acl)
        if (entry.tag == platform::AclEntry::User)
            named.push_back(UserName(entry.id));
    if (facts.acl.empty()) {
        reason += ", and it has no access list (the udev rule's \"uaccess\" gives the user of the active "
                  "local session one)";
    } else if (named.empty()) {
        reason += ", and its access list names no user";
    } else {
        reason += ", and its access list names ";
        for (std::size_t i = 0; i < named.size(); ++i)
            reason += (i == 0 ? "" : ", ") + named[i];
        reason += " but not you";
    }
    return reason;
}

// Checks the path TOLVEX_EMULATOR names. Any stat failure takes the first message, an existing
// path that is no socket gets its own advice, and an empty result means a socket is there.
std::string EmulatorProblem(const std::string& socket)
{
    struct stat status { };
    if (::stat(socket.c_str(), &status) != 0)
        return "its socket " + socket + " does not exist: start it with 'tolvex-emu --socket " + socket
            + "', or unset TOLVEX_EMULATOR to use the keyboard";
    if (!S_ISSOCK(status.st_mode))
        return socket
            + " is not a socket: start the emulator with 'tolvex-emu --socket PATH', or unset "
              "TOLVEX_EMULATOR to use the keyboard";
    return {};
}

// Tries to load the service library from the tool's folder. The loader's own error text is
// preferred, with a generic sentence when dlerror gives none.
std::string LoadLibrary(const std::string& folder)
{
    const std::string path = folder + "/" + platform::kTolvexLibraryName;
    // Stays loaded: the connection that may follow binds the same library.
    if (::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        return {};
    const char* error = ::dlerror();
    return error ? std::string(error) : path + " does not load";
}

// Drops the core's messages so that the doctor's report holds only its own sentences; failures
// reach it as the strings UseKeyboard returns instead.
class QuietMessages final : public model::UserMessages {
public:
    void ShowMessage(const std::string&) override { }
};

// Opens the connection, waiting up to kKeyboardWait, and reads the arrival state only when opening
// worked; the first error ends it. On success it prints the macro memory and each offered effect,
// named from the default language file in the tool's folder.
std::string UseKeyboard(const std::string& folder, std::ostream& out)
{
    QuietMessages messages;
    KeyboardConnection keyboard(messages);
    std::string error = keyboard.Open(folder, kKeyboardWait);
    if (error.empty())
        error = keyboard.ReadArrivalState();
    if (!error.empty())
        return error;
    const device::DeviceInfo info(keyboard.Info());
    out << "Macro memory: " << device::MacroCapacityOf(info) << " bytes\n";
    out << "Lighting effects offered:";
    const std::vector<std::uint8_t> modes = device::OfferedModesOf(info);
    if (modes.empty())
        out << " none";
    out << "\n";
    const std::string language = model::LanguageFilePath(folder + "/", model::kDefaultLanguage);
    for (const std::uint8_t mode : modes)
        out << "  " << static_cast<int>(mode) << "  " << lighting::EffectName(language, static_cast<int>(mode)) << "\n";
    return {};
}

// The G keys act through a virtual input device: whether it can be made, and if not, what is missing.
void ReportGKeyDevice(const DoctorSetup& setup, std::ostream& out)
{
    // When no checkUinput callback is set the optional stays empty, which reads as no failure and
    // reports the G keys as usable.
    const std::optional<platform::UinputFailure> failure
        = setup.checkUinput ? setup.checkUinput() : std::optional<platform::UinputFailure>();
    if (!failure) {
        out << "G keys: Tavrin performs them through " << setup.roots.dev << "/uinput, which you may use.\n";
        return;
    }
    out << "G keys: Tavrin cannot perform them (they cannot press keys or type): "
        << profiles::DescribeUinputFailure(*failure) << ".\n";
    // Only a denied device file gets the owner, mode and access list detail; other failures end
    // with their description alone.
    if (failure->reason == platform::UinputFailure::Reason::Denied)
        out << "  " << RefusalReason(platform::ReadNodeFacts(failure->path), setup.identity) << ".\n";
}

// Shared by both refused verdicts: reloading the rules and triggering the hidraw devices again, or
// replugging, lets a rule apply to a keyboard that is already present.
const char* const kReloadAdvice
    = "  sudo udevadm control --reload-rules && sudo udevadm trigger --subsystem-match=hidraw\n"
      "or unplug the keyboard and plug it in again.\n";

}  // namespace

// Binds the setup to this process. TOLVEX_EMULATOR, when set, selects the emulator; the uinput
// check captures the /dev root as the default roots hold it at this point, and useKeyboard
// captures the library folder.
DoctorSetup SystemDoctorSetup(const std::string& libraryFolder)
{
    DoctorSetup setup;
    setup.libraryFolder = libraryFolder;
    if (const char* emulator = std::getenv("TOLVEX_EMULATOR"))
        setup.emulator = emulator;
    setup.identity = platform::CurrentIdentity();
    setup.open = platform::OpenForReadWrite;
    setup.loadLibrary = LoadLibrary;
    setup.useKeyboard = [libraryFolder](std::ostream& out) { return UseKeyboard(libraryFolder, out); };
    setup.checkUinput = [dev = setup.roots.dev] { return platform::CheckUinputAccess(dev + "/uinput"); };
    return setup;
}

int RunDoctor(const DoctorSetup& setup, std::ostream& out)
{
    const std::string libraryPath = setup.libraryFolder + "/" + platform::kTolvexLibraryName;
    // The library is tried first on both paths and its result kept: a failure is printed at once
    // but decides the verdict only after the rest has been described.
    const std::string libraryProblem = setup.loadLibrary(setup.libraryFolder);
    if (libraryProblem.empty())
        out << "Service library: " << libraryPath << " loads.\n";
    else
        out << "Service library: " << libraryPath << " does not load: " << libraryProblem << "\n";

    // With an emulator selected, hidraw nodes and udev rules are not looked at. The library, the
    // socket and an answer from the emulator are checked in that order, and the first failure
    // gives kDoctorUnusable.
    if (!setup.emulator.empty()) {
        out << "Keyboard emulator: selected (TOLVEX_EMULATOR=" << setup.emulator
            << "): the programs talk to the emulator, not to the keyboard.\n";
        ReportGKeyDevice(setup, out);
        if (!libraryProblem.empty()) {
            out << "\nThe keyboard emulator cannot be used: the service library does not load. Reinstall "
                   "the program.\n";
            return kDoctorUnusable;
        }
        if (const std::string problem = EmulatorProblem(setup.emulator); !problem.empty()) {
            out << "\nThe keyboard emulator cannot be used: " << problem << ".\n";
            return kDoctorUnusable;
        }
        if (const std::string problem = setup.useKeyboard(out); !problem.empty()) {
            out << "\nThe keyboard emulator did not answer: " << problem << ".\n";
            return kDoctorUnusable;
        }
        out << "\nThe keyboard emulator can be used.\n";
        return kDoctorUsable;
    }
    out << "Keyboard emulator: not selected (TOLVEX_EMULATOR is not set).\n";

    // setup.open is handed to the search, and each node comes back with an openError that the loop
    // below sorts into outcomes.
    const std::vector<platform::HidrawNode> nodes
        = platform::FindHidrawNodes(setup.roots, TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID, setup.open);
    const std::vector<std::string> rules
        = platform::FindUdevRules(setup.roots, TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID, kUdevRuleName);
    out << "You: " << UserName(setup.identity.user) << ".\n";
    out << "Keyboard devices (vendor " << Hex(TOLVEX_VENDOR_ID, 4) << ", product " << Hex(TOLVEX_PRODUCT_ID, 4)
        << ") in " << setup.roots.sys << "/class/hidraw: " << (nodes.empty() ? "none" : std::to_string(nodes.size()))
        << "\n";
    // refused and otherFailure gather the outcome over every node; firstRefused keeps the first
    // refused path for the getfacl hint.
    bool refused = false;
    bool otherFailure = false;
    std::string firstRefused;
    for (const platform::HidrawNode& node : nodes) {
        out << "  " << node.path << ": " << InterfaceName(node) << ", HID device " << node.hidDevice << "\n    ";
        if (node.openError == 0) {
            out << "opens for reading and writing.\n";
        } else if (node.openError == EACCES || node.openError == EPERM) {
            if (!refused)
                firstRefused = node.path;
            refused = true;
            out << "cannot be opened: " << RefusalReason(node.facts, setup.identity) << ".\n";
        } else if (node.openError == ENOENT) {
            otherFailure = true;
            out << "cannot be opened: the device file does not exist (the system did not create it).\n";
        } else {
            otherFailure = true;
            out << "cannot be opened: " << std::strerror(node.openError) << ".\n";
        }
    }
    // When several rules match, only the first one found is named.
    if (rules.empty())
        out << "udev rule for the keyboard: not installed (looked for " << kUdevRuleName
            << " and rules naming 0C45 and 7045 in /etc, /run, /usr/local/lib, /usr/lib and /lib).\n";
    else
        out << "udev rule for the keyboard: " << rules.front() << "\n";
    ReportGKeyDevice(setup, out);
    out << "\n";

    // Verdicts in order of what blocks most: no library, then no node, then a refusal on any node
    // (kDoctorRefused, even when another node failed for another reason), then other open
    // failures, and only then a real exchange with the keyboard.
    if (!libraryProblem.empty()) {
        out << "The keyboard cannot be used: the service library does not load. Reinstall the program; "
               "the error above names what is missing.\n";
        return kDoctorUnusable;
    }
    if (nodes.empty()) {
        out << "No keyboard is plugged in: the system shows no HID device with the keyboard's vendor and "
               "product. Plug it in (try another port or cable). Permissions are not the cause.\n";
        return kDoctorUnusable;
    }
    if (refused) {
        out << "The keyboard is plugged in, but you may not open its device files, so the programs cannot "
               "find it.\n";
        if (rules.empty())
            out << "The udev rule that gives the logged-in user access to the keyboard (and nothing else) is "
                   "not installed. Install the package, or copy "
                << kUdevRuleName << " to /etc/udev/rules.d/, then run\n"
                << kReloadAdvice;
        else
            out << "The udev rule " << rules.front()
                << " is installed, but it did not give you access. It gives access only to the user of the "
                   "active local session (not to a remote login or a session in the background), and only to "
                   "devices added or changed after it was loaded. Log in at the computer itself, or run\n"
                << kReloadAdvice << "'getfacl " << firstRefused << "' shows who has access.\n";
        return kDoctorRefused;
    }
    if (otherFailure) {
        out << "The keyboard is plugged in, but a device file of it cannot be opened (above); permissions "
               "are not the cause.\n";
        return kDoctorUnusable;
    }
    // useKeyboard prints its findings into out before it returns, so the closing verdict starts
    // with a blank line to stand apart from them.
    if (const std::string problem = setup.useKeyboard(out); !problem.empty()) {
        out << "\nThe keyboard's device files open, but the keyboard did not answer: " << problem
            << ". Plug it in again.\n";
        return kDoctorUnusable;
    }
    out << "\nThe keyboard can be used.\n";
    return kDoctorUsable;
}

// Takes no arguments. An empty executable folder falls back to the current directory for the
// library and the language file.
int DoctorCommand(const std::vector<std::string>&)
{
    const std::string folder = platform::ExecutableFolder();
    return RunDoctor(SystemDoctorSetup(folder.empty() ? std::string(".") : folder), std::cout);
}

}  // namespace tavrin::cli
