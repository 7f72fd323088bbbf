/*
 * Implements two tavrinctl commands over a KeyboardConnection and a LightingEditor. Both open the
 * keyboard, pick a profile (the one named, else the one the keyboard runs) and load its lighting
 * before anything is sent. The lighting command parses its options, plans every change against the
 * loaded state, sends the changes in order, then prints the resulting state as text or JSON. The
 * colours command either paints keys from KEY=RRGGBB lines onto the keyboard and into a user
 * layout, or prints the per-key colours. Each command declares its ProgramNotice before the
 * connection, so the notice is destroyed after the connection and is told only once the keyboard
 * has been closed.
 */
#include "cli/lighting_command.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "cli/command_results.h"
#include "cli/keyboard_connection.h"
#include "cli/lighting_options.h"
#include "cli/profile_listing.h"
#include "cli/program_notice.h"
#include "lighting/lighting_editor.h"
#include "model/language_texts.h"
#include "platform/atomic_file.h"
#include "platform/private_profile.h"
#include "platform/user_folders.h"
#include "profiles/keyboard_changes.h"

namespace tavrin::cli {

const char* const kLightingUsage = "lighting [--profile N] [--json] [CHANGES]";
const char* const kLightingDetails
    = "Shows a profile's lighting (the active profile's unless --profile N), or changes it:\n"
      "  --effect NAME|NUMBER   an effect the keyboard offers (--list-effects names them)\n"
      "  --brightness N         0 to 24\n"
      "  --speed N              0 to 24, as the panel's slider (higher is faster)\n"
      "  --direction WORD       left|right (effects 1-3), up|down (12), spread|gather (18)\n"
      "  --colour RRGGBB        the effect's colour (turns colourful off)\n"
      "  --colourful on|off     the colour cycle instead of one colour\n"
      "  --preset-colour NAME   red|yellow|green|blue, for effect 17\n"
      "  --report-rate HZ       1000|500|250|125\n"
      "  --ambient 1|2          the ambient light's choice; --ambient-colour RRGGBB its colour\n"
      "Changes are checked first and sent in this order, exactly as the lighting panel sends them.";
const char* const kColoursUsage = "colours [--profile N] [--layout N] [--set FILE|-]";
const char* const kColoursDetails
    = "Shows the per-key colours of effect 19 as KEY=RRGGBB lines: the keyboard's, or with --layout N\n"
      "(1 to 10) a saved user layout's. --set paints the keys FILE lists (KEY=RRGGBB lines, '#'\n"
      "comments; '-' reads standard input) on the keyboard and keeps them in the user layout (the\n"
      "one last selected unless --layout N). Keys not listed keep their colours.";

namespace {

// Path of the default language file in the tool's folder, which supplies effect and ambient names;
// it is built again on each call.
std::string LanguageFile(const std::string& toolFolder)
{
    return model::LanguageFilePath(toolFolder + "/", model::kDefaultLanguage);
}

// Slot i holds effect i + 1, so effect 1 is names[0]. --list-effects skips any slot whose name
// came back empty.
EffectNames ReadEffectNames(const std::string& toolFolder)
{
    EffectNames names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = lighting::EffectName(LanguageFile(toolFolder), static_cast<int>(i) + 1);
    return names;
}

std::string AmbientName(const std::string& toolFolder, int choice)
{
    return lighting::AmbientName(LanguageFile(toolFolder), choice);
}

void PrintLighting(
    const lighting::LightingEditor& editor, const EffectNames& names, const std::string& toolFolder, bool json)
{
    const lighting::LightingState& s = editor.State();
    // Only modes from kFirstMode to kLastMode have a name slot; any other mode prints its number
    // with an empty name.
    const bool known = s.mode >= lighting::kFirstMode && s.mode <= lighting::kLastMode;
    const std::string effectName = known ? names[static_cast<std::size_t>(s.mode - 1)] : std::string();
    // The stored speed is turned into the 0 to 24 slider position, the same scale --speed takes.
    const int speed = lighting::SpeedPosition(s.speed);
    if (json) {
        // Profiles are held from 0 and shown from 1, so profile 0 prints as 1. The JSON is written
        // by hand, with each text value passed through JsonString.
        std::cout << "{\"profile\": " << editor.Profile() + 1 << ", \"effect\": {\"number\": " << s.mode
                  << ", \"name\": " << JsonString(effectName) << "}, \"brightness\": " << s.brightness
                  << ", \"speed\": " << speed << ", \"direction\": " << JsonString(DirectionWord(s.mode, s.direction))
                  << ", \"colour\": " << JsonString(HexColour(s.effectColour))
                  << ", \"colourful\": " << (s.colourful ? "true" : "false")
                  << ", \"presetColour\": " << JsonString(kPresetColourNames[static_cast<std::size_t>(s.fixedColour)])
                  << ", \"reportRate\": " << ReportRateHertz(s.reportRate)
                  << ", \"ambient\": {\"choice\": " << s.ambientChoice
                  << ", \"name\": " << JsonString(AmbientName(toolFolder, s.ambientChoice))
                  << ", \"colour\": " << JsonString(HexColour(s.ambientColour)) << "}, \"effects\": [";
        // Lists every offered mode by position; a mode above kLastMode gets an empty name rather
        // than an index past the end of the name table.
        for (int position = 0; position < editor.Modes().Count(); ++position) {
            const int mode = editor.Modes().ModeAt(position);
            std::cout << (position ? ", " : "") << "{\"number\": " << mode << ", \"name\": "
                      << JsonString(mode <= lighting::kLastMode ? names[static_cast<std::size_t>(mode - 1)] : "")
                      << "}";
        }
        std::cout << "]}\n";
        return;
    }
    std::cout << "Profile: " << editor.Profile() + 1 << "\n";
    std::cout << "Effect: " << s.mode << (effectName.empty() ? "" : " " + effectName) << "\n";
    std::cout << "Brightness: " << s.brightness << " of 24\n";
    std::cout << "Speed: " << speed << " of 24\n";
    std::cout << "Direction: " << DirectionWord(s.mode, s.direction) << "\n";
    std::cout << "Colour: " << HexColour(s.effectColour) << (s.colourful ? " (colourful on)" : " (colourful off)")
              << "\n";
    std::cout << "Preset colour (effect 17): " << kPresetColourNames[static_cast<std::size_t>(s.fixedColour)] << "\n";
    std::cout << "Report rate: " << ReportRateHertz(s.reportRate) << " Hz\n";
    std::cout << "Ambient light: " << s.ambientChoice << " " << AmbientName(toolFolder, s.ambientChoice) << ", colour "
              << HexColour(s.ambientColour) << "\n";
}

// The profile whose lighting is meant: the one named, else the one the keyboard runs.
std::optional<int> ChosenProfile(KeyboardConnection& keyboard, std::optional<int> named, int& status)
{
    // A named profile is used as given, without asking the keyboard.
    if (named)
        return named;
    // A negative answer means the read failed; values above 2 mean the keyboard's default mode
    // rather than one of the profiles 0 to 2. Either case sets status for the caller to return.
    const int active = keyboard.ActiveProfile().ReadActiveProfile();
    if (active < 0) {
        status = Fail(kDeviceFailure, "reading the active profile failed");
        return std::nullopt;
    }
    if (active > 2) {
        status = Fail(kBadUsage,
            "the keyboard runs its default mode, which has no lighting of its own: name a profile with --profile N");
        return std::nullopt;
    }
    return active;
}

}  // namespace

int RunLightingCommand(const std::vector<std::string>& arguments, const std::string& toolFolder)
{
    std::string error;
    const std::optional<LightingRequest> request = ParseLightingRequest(arguments, error);
    if (!request)
        return Fail(kBadUsage, "lighting: " + error);
    const EffectNames names = ReadEffectNames(toolFolder);
    // Listing effects needs only the language file, so it returns before the keyboard is opened.
    if (request->listEffects) {
        for (const std::string& name : names)
            if (!name.empty())
                std::cout << name << "\n";
        return kSuccess;
    }

    // ErrorMessages turns the core's messages into tavrinctl error lines on standard error while
    // the command runs.
    ErrorMessages messages;
    ProgramNotice notice;  // told once the keyboard is closed
    KeyboardConnection keyboard(messages);
    if (std::string failure = keyboard.Open(toolFolder, kKeyboardWait); !failure.empty())
        return Fail(kDeviceFailure, failure);
    int status = kSuccess;
    const std::optional<int> profile = ChosenProfile(keyboard, request->profile, status);
    if (!profile)
        return status;
    const std::string documents = platform::DocumentsFolder();
    lighting::LightingEditor editor(keyboard.Commands(), lighting::UserColourPrefix(documents), "");
    // The lighting is loaded before planning, because the changes are checked against the current
    // state and the modes the keyboard offers.
    if (const lighting::LightingResult loaded = editor.Load(false, *profile); !loaded.Ok())
        return Fail(kDeviceFailure, "reading the lighting: " + loaded.Describe());

    // Every change is planned and checked before the first one is sent, so one bad option sends
    // nothing at all.
    const auto changes = PlanLightingChanges(*request, editor.State(), editor.Modes(), names, error);
    if (!changes)
        return Fail(kBadUsage, "lighting: " + error + "; nothing was sent");
    // taken counts the changes the keyboard accepted: if the third of five fails, the message
    // reports "2 of 5".
    std::size_t taken = 0;
    for (const lighting::ControlOutcome& change : *changes) {
        // A change that failed may have been taken in part.
        notice.Add(profiles::kChangedLighting);
        const lighting::LightingResult result = editor.Change(change);
        if (!result.Ok())
            return Fail(kDeviceFailure,
                result.Describe() + ". " + std::to_string(taken) + " of " + std::to_string(changes->size())
                    + " changes were taken before it; 'tavrinctl lighting' shows " + "what the keyboard holds now");
        ++taken;
    }
    // The state printed is the editor's after the changes, in the same form a plain 'tavrinctl
    // lighting' gives.
    PrintLighting(editor, names, toolFolder, request->json);
    return kSuccess;
}

int RunColoursCommand(const std::vector<std::string>& arguments, const std::string& toolFolder)
{
    std::optional<int> namedProfile;
    std::optional<int> layout;
    std::optional<std::string> setFrom;
    // Options come in option-value pairs. An option with nothing after it fails, and a repeated
    // option keeps its last value.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size())
            return Fail(kBadUsage, "colours: " + option + " needs a value");
        const std::string& value = arguments[++i];
        // Profiles 1 to 3 become 0 to 2; layouts "1" to "9" and "10" become 0 to 9, e.g. --layout
        // 10 gives 9. Anything else, such as "01" or "11", is refused.
        if (option == "--profile" && value.size() == 1 && value[0] >= '1' && value[0] <= '3')
            namedProfile = value[0] - '1';
        else if (option == "--layout" && (value == "10" || (value.size() == 1 && value[0] >= '1' && value[0] <= '9')))
            layout = std::stoi(value) - 1;
        else if (option == "--set")
            setFrom = value;
        else
            return Fail(kBadUsage,
                "colours: '" + option + " " + value + "' is not an option it takes (--profile 1-3, "
                    + "--layout 1-10, --set FILE|-)");
    }
    std::vector<lighting::KeyPaint> paints;
    // The file is read and every line is parsed before the keyboard is opened, so a bad file sends
    // nothing; '-' reads standard input through /dev/stdin.
    if (setFrom) {
        const std::optional<std::string> text
            = platform::ReadWholeFile(*setFrom == "-" ? "/dev/stdin" : *setFrom, 1 << 20);
        if (!text)
            return Fail(kBadUsage, "colours: " + *setFrom + " cannot be read");
        std::string error;
        const auto lines = ParseKeyColourLines(*text, error);
        if (!lines)
            return Fail(kBadUsage, "colours: " + *setFrom + ", " + error + "; nothing was sent");
        for (const KeyColourLine& line : *lines)
            paints.push_back({line.controlId, line.colour});
    }

    ErrorMessages messages;
    ProgramNotice notice;  // told once the keyboard is closed
    KeyboardConnection keyboard(messages);
    if (std::string failure = keyboard.Open(toolFolder, kKeyboardWait); !failure.empty())
        return Fail(kDeviceFailure, failure);
    int status = kSuccess;
    const std::optional<int> profile = ChosenProfile(keyboard, namedProfile, status);
    if (!profile)
        return status;
    lighting::LightingEditor editor(keyboard.Commands(), lighting::UserColourPrefix(platform::DocumentsFolder()), "");
    if (const lighting::LightingResult loaded = editor.Load(true, *profile); !loaded.Ok())
        return Fail(kDeviceFailure, "reading the lighting: " + loaded.Describe());
    // Both painting and printing work with effect 19's per-key colours, so a keyboard that does
    // not offer it stops here.
    if (!editor.Modes().Offers(lighting::kPerKeyMode))
        return Fail(kDeviceFailure, "this keyboard offers no per-key colours (effect 19)");
    // Without --layout, the profile's last selected layout is used, clamped into range: a stored
    // -1 gives layout 0, and anything past the last gives kUserLayoutCount - 1.
    const int chosenLayout
        = layout.value_or(std::clamp(editor.Files().SelectedLayout(*profile), 0, lighting::kUserLayoutCount - 1));

    if (setFrom) {
        // The keyboard and the layout file, both perhaps in part when this fails.
        if (!paints.empty())
            notice.Add(profiles::kChangedKeyColours);
        // Device and file failures are told apart: the first may leave the keyboard partly
        // painted, the second comes after the keyboard has taken the colours.
        const lighting::LightingResult result = editor.PaintKeys(paints, chosenLayout);
        if (result.device.Failed())
            return Fail(kDeviceFailure, result.Describe() + "; the keyboard may hold some of the new colours");
        if (!result.fileFailure.empty())
            return Fail(kDeviceFailure, "the keyboard took the colours, but " + result.Describe());
        std::cout << paints.size() << " keys painted in profile " << *profile + 1 << ", kept in user layout "
                  << chosenLayout + 1 << "\n";
        // Painting does not switch effects; when another effect is showing, a hint names the
        // command that does.
        if (editor.State().mode != lighting::kPerKeyMode)
            std::cout << "The keyboard shows them with effect 19 ('tavrinctl lighting --effect 19').\n";
        return kSuccess;
    }

    // Row by row, as the keys sit on the keyboard.
    std::vector<lighting::LitButton> keys;
    for (const lighting::LitButton& button : lighting::LitButtons())
        if (lighting::PaintableLedOf(button.controlId))
            keys.push_back(button);
    // Only keys with a paintable LED are listed, sorted by LED index.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.led < b.led; });
    std::vector<lighting::KeyEntry> saved;
    // With --layout, the saved layout's entries replace the keyboard's colours key by key; a key
    // the layout lacks shows the keyboard's colour.
    if (layout)
        saved = editor.Files().ReadLayoutEntries(*profile, *layout);
    for (const lighting::LitButton& key : keys) {
        lighting::Colour colour = editor.Colours().ColourAt(static_cast<std::size_t>(*profile), key.led);
        if (layout) {
            const auto entry
                = std::find_if(saved.begin(), saved.end(), [&](const auto& e) { return e.led == key.led; });
            colour = entry != saved.end() ? entry->colour : colour;
        }
        std::cout << KeyColourName(key.controlId) << "=" << HexColour(colour) << "\n";
    }
    return kSuccess;
}

}  // namespace tavrin::cli
