/*
 * Checks the `tavrinctl lighting` options and `tavrinctl colours` files, then turns a checked
 * request into the lighting panel's changes. ParseLightingRequest only checks each value's form
 * and range, and stores the result in a LightingRequest. PlanLightingChanges then checks that
 * request against the keyboard's modes and the current effect's traits, and applies each change in
 * turn to a copy of the state. ParseKeyColourLines resolves key names through a lower-case table
 * of paintable buttons that is built once. Every parser stops at the first fault and writes the
 * reason into the caller's `error` string.
 */
#include "cli/lighting_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <unordered_map>

#include "cli/profile_listing.h"
#include "lighting/key_colours.h"
#include "model/key_table.h"
#include "model/shown_text.h"

namespace tavrin::cli {

// The index of a name here is the number stored in presetColour, so "green" is stored as 2.
const std::array<const char*, 4> kPresetColourNames = {"red", "yellow", "green", "blue"};

namespace {

// A rate's index is its report-rate choice, so 250 Hz is choice 2. ReportRateChoice and
// ReportRateHertz both depend on this order.
constexpr std::array<int, 4> kReportRates = {1000, 500, 250, 125};

std::string Lower(std::string text)
{
    // The byte goes through unsigned char because std::tolower on a negative char is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// from_chars takes a leading '-' but not '+' or spaces. The whole text must be used, so "12a" and
// "" give nothing while "-3" gives -3.
std::optional<int> WholeNumber(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Both bounds are inclusive. A number outside them is treated like text that is not a number.
std::optional<int> NumberIn(const std::string& text, int low, int high)
{
    const std::optional<int> value = WholeNumber(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// Builds the range wording for error messages, e.g. "0 to 24".
std::string Range(int low, int high)
{
    return std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

// The '#' is dropped only when the text is exactly seven characters long. Every digit is checked
// before from_chars runs, so its result needs no check. "#FF8000" gives 0xFF8000, and the shifts
// with 8-bit truncation split it into red 0xFF, green 0x80 and blue 0x00.
std::optional<lighting::Colour> ParseHexColour(const std::string& text)
{
    std::string digits = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6
        || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return lighting::RgbColour(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value));
}

// Writes upper-case digits with no '#', in a form ParseHexColour reads back: red 255, green 128,
// blue 0 gives "FF8000".
std::string HexColour(lighting::Colour colour)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : {lighting::RedOf(colour), lighting::GreenOf(colour), lighting::BlueOf(colour)}) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<int> ReportRateChoice(int hertz)
{
    const auto* found = std::find(kReportRates.begin(), kReportRates.end(), hertz);
    if (found == kReportRates.end())
        return std::nullopt;
    return static_cast<int>(found - kReportRates.begin());
}

int ReportRateHertz(int choice)
{
    // A choice out of range is clamped rather than refused, so -1 gives 1000 Hz and 9 gives 125
    // Hz.
    return kReportRates[static_cast<std::size_t>(std::clamp(choice, 0, 3))];
}

// A number in the mode range wins before any name is tried, and it is not checked against what the
// keyboard offers. Names are compared without regard to case. Unnamed entries are skipped so that
// an empty text cannot match them. The first matching name wins, and index i gives effect i + 1.
std::optional<int> EffectNumber(const std::string& text, const EffectNames& names)
{
    if (const std::optional<int> number = NumberIn(text, lighting::kFirstMode, lighting::kLastMode))
        return number;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && Lower(names[i]) == Lower(text))
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

// Any direction value other than kDirectionFirst gets the second word. An unknown mode, or a mode
// with no direction set, falls back to left/right.
std::string DirectionWord(int mode, std::uint8_t direction)
{
    const bool first = direction == lighting::kDirectionFirst;
    const std::optional<lighting::ModeTraits> traits = lighting::TraitsOf(mode);
    const lighting::DirectionSet set = traits ? traits->direction : lighting::DirectionSet::None;
    if (set == lighting::DirectionSet::UpDown)
        return first ? "up" : "down";
    if (set == lighting::DirectionSet::SpreadGather)
        return first ? "spread" : "gather";
    return first ? "left" : "right";
}

// --json and --list-effects take no value, and every other option consumes the next argument. A
// repeated option overwrites the earlier one. A last argument with no value reports "needs a
// value" when it starts with "--", and otherwise reports it as unexpected.
std::optional<LightingRequest> ParseLightingRequest(const std::vector<std::string>& arguments, std::string& error)
{
    LightingRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--json") {
            request.json = true;
            continue;
        }
        if (option == "--list-effects") {
            request.listEffects = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = option.rfind("--", 0) == 0 ? option + " needs a value"
                                               : std::string("unexpected ").append(model::Quoted(option));
            return std::nullopt;
        }
        // The pre-increment uses up the value so that the loop skips it.
        const std::string& value = arguments[++i];
        // Returns nullopt, which converts to the function's empty result, so each check can
        // `return bad(...)` in one line.
        const auto bad = [&](const std::string& expected) {
            error = option + ": " + expected + ", not " + model::Quoted(value);
            return std::nullopt;
        };
        if (option == "--profile") {
            const auto number = NumberIn(value, 1, 3);
            if (!number)
                return bad("a profile is 1, 2 or 3");
            // Stored zero-based: "--profile 1" becomes 0.
            request.profile = *number - 1;
        } else if (option == "--effect") {
            request.effect = value;
        } else if (option == "--brightness") {
            // The assignment leaves the field empty when the number is refused, and the condition
            // tests that result.
            if (!(request.brightness = NumberIn(value, 0, lighting::kLevelMax)))
                return bad("the brightness runs from " + Range(0, lighting::kLevelMax));
        } else if (option == "--speed") {
            if (!(request.speed = NumberIn(value, 0, lighting::kLevelMax)))
                return bad("the speed runs from " + Range(0, lighting::kLevelMax));
        } else if (option == "--direction") {
            static const char* const words[] = {"left", "right", "up", "down", "spread", "gather"};
            if (std::find(std::begin(words), std::end(words), Lower(value)) == std::end(words))
                return bad("the direction is left, right, up, down, spread or gather");
            // Stored in lower case, because PlanLightingChanges compares it with DirectionWord's
            // lower-case words.
            request.direction = Lower(value);
        } else if (option == "--colour" || option == "--color") {
            if (!(request.colour = ParseHexColour(value)))
                return bad("a colour is six hexadecimal digits RRGGBB");
        } else if (option == "--colourful" || option == "--colorful") {
            if (Lower(value) != "on" && Lower(value) != "off")
                return bad("colourful is on or off");
            request.colourful = Lower(value) == "on";
        } else if (option == "--preset-colour" || option == "--preset-color") {
            // Each const char* entry is compared with the lowered std::string, so "RED" finds
            // index 0.
            const auto* found = std::find(kPresetColourNames.begin(), kPresetColourNames.end(), Lower(value));
            if (found == kPresetColourNames.end())
                return bad("the preset colour is red, yellow, green or blue");
            request.presetColour = static_cast<int>(found - kPresetColourNames.begin());
        } else if (option == "--report-rate") {
            const auto hertz = WholeNumber(value);
            // The stored value is the choice index, not the hertz: 500 is stored as 1, and 300 is
            // refused.
            if (!hertz || !(request.reportRate = ReportRateChoice(*hertz)))
                return bad("the report rate is 1000, 500, 250 or 125 (Hz)");
        } else if (option == "--ambient") {
            if (!(request.ambient = NumberIn(value, 1, 2)))
                return bad("the ambient light is 1 or 2");
        } else if (option == "--ambient-colour" || option == "--ambient-color") {
            if (!(request.ambientColour = ParseHexColour(value)))
                return bad("a colour is six hexadecimal digits RRGGBB");
        } else {
            error = std::string("unknown option ").append(model::Quoted(option));
            return std::nullopt;
        }
    }
    return request;
}

// Steps run in a fixed order, and each one starts from the state the previous step left. The
// effect comes first, so the later checks use the traits of the newly chosen effect. The first
// value that does not fit ends the whole plan, with no partial result.
std::optional<std::vector<lighting::ControlOutcome>> PlanLightingChanges(const LightingRequest& request,
    const lighting::LightingState& state, const lighting::ModeTable& offered, const EffectNames& names,
    std::string& error)
{
    std::vector<lighting::ControlOutcome> changes;
    lighting::LightingState current = state;
    // The working state advances even when an outcome has no sequences. Only outcomes with
    // something to send go into the list.
    const auto take = [&](lighting::ControlOutcome outcome) {
        current = outcome.state;
        if (!outcome.sequences.empty())
            changes.push_back(std::move(outcome));
    };
    if (request.effect) {
        const std::optional<int> mode = EffectNumber(*request.effect, names);
        if (!mode) {
            error = std::string("--effect: no effect is called ")
                        .append(model::Quoted(*request.effect))
                        .append(" (tavrinctl lighting --list-effects)");
            return std::nullopt;
        }
        // Numbered effects reach this check as well, so a number inside the mode range can still
        // be refused here.
        if (!offered.Offers(*mode)) {
            error = "--effect: this keyboard does not offer effect " + std::to_string(*mode);
            return std::nullopt;
        }
        take(lighting::SelectEffect(current, *mode));
    }
    // Read after any effect change, so the checks below apply to the effect the keyboard will be
    // left on.
    const int mode = current.mode;
    // The name is shown only for a mode inside the range, because names is indexed by mode - 1.
    const std::string effectName = mode >= lighting::kFirstMode && mode <= lighting::kLastMode
        ? "effect " + std::to_string(mode) + " (" + names[static_cast<std::size_t>(mode - 1)] + ")"
        : "effect " + std::to_string(mode);
    const std::optional<lighting::ModeTraits> traits = lighting::TraitsOf(mode);
    // Brightness is applied whatever the effect's traits.
    if (request.brightness)
        take(lighting::MoveBrightness(current, *request.brightness));
    if (request.speed) {
        if (!traits || !traits->speed) {
            error = "--speed: " + effectName + " has no speed";
            return std::nullopt;
        }
        take(lighting::MoveSpeed(current, *request.speed));
    }
    if (request.direction) {
        // The requested word is tested against this mode's two words. For example, "up" on a
        // left/right effect matches neither and is reported as "goes left or right".
        const bool first = DirectionWord(mode, lighting::kDirectionFirst) == *request.direction;
        const bool second = DirectionWord(mode, lighting::kDirectionSecond) == *request.direction;
        if (!traits || traits->direction == lighting::DirectionSet::None || (!first && !second)) {
            error = "--direction: " + effectName
                + (traits && traits->direction != lighting::DirectionSet::None
                        ? " goes " + DirectionWord(mode, lighting::kDirectionFirst) + " or "
                            + DirectionWord(mode, lighting::kDirectionSecond)
                        : " has no direction");
            return std::nullopt;
        }
        take(lighting::ChooseDirection(current, first ? lighting::kDirectionFirst : lighting::kDirectionSecond));
    }
    // One traits check covers both options. The colour is applied before colourful when both are
    // given.
    if (request.colour || request.colourful) {
        if (!traits || traits->colours == lighting::ColourGroup::None) {
            error = std::string(request.colour ? "--colour" : "--colourful") + ": " + effectName
                + " has no colour choice";
            return std::nullopt;
        }
        if (request.colour)
            take(lighting::ChooseEffectColour(current, *request.colour));
        if (request.colourful)
            take(lighting::SetColourful(current, *request.colourful));
    }
    if (request.presetColour) {
        // Preset colours belong only to the fixed-colour mode.
        if (mode != lighting::kFixedColourMode) {
            error = "--preset-colour: only effect 17 has preset colours";
            return std::nullopt;
        }
        take(lighting::ChooseFixedColour(current, *request.presetColour));
    }
    // The report rate and ambient settings do not depend on the effect, so they need no traits
    // check.
    if (request.reportRate)
        take(lighting::ChooseReportRate(current, *request.reportRate));
    if (request.ambient)
        take(lighting::ChooseAmbient(current, *request.ambient));
    if (request.ambientColour)
        take(lighting::ChooseAmbientColour(current, *request.ambientColour));
    return changes;
}

// Fn has no key code and is named directly. Any other button without a key code gets an empty
// name.
std::string KeyColourName(int controlId)
{
    if (controlId == model::kFnButtonId)
        return "Fn";
    const std::optional<model::KeyCode> code = model::KeyCodeOfButton(controlId);
    if (!code)
        return {};
    return KeyName(*code);
}

namespace {

// Every paintable key by its name in lower case, made once: a file of many lines looks each up.
const std::unordered_map<std::string, int>& ButtonsByName()
{
    // A static local, so the table is built once, on the first call. Buttons with no paintable LED
    // are left out. When two buttons lower-case to the same name, the later one replaces the
    // earlier.
    static const std::unordered_map<std::string, int> buttons = [] {
        std::unordered_map<std::string, int> byName;
        for (const lighting::LitButton& lit : lighting::LitButtons())
            if (lighting::PaintableLedOf(lit.controlId))
                byName[Lower(KeyColourName(lit.controlId))] = lit.controlId;
        return byName;
    }();
    return buttons;
}

}  // namespace

// Line numbers count from 1 and include blank and comment lines, so an error points at the file's
// own line. One bad line discards every pair already read. A repeated key keeps both entries, in
// file order.
std::optional<std::vector<KeyColourLine>> ParseKeyColourLines(const std::string& text, std::string& error)
{
    std::vector<KeyColourLine> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Trailing '\r' is removed so that files with CRLF line endings parse the same way.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line.erase(0, start);
        // The split is at the last '=', so a key name that itself contains '=' stays whole. A line
        // that starts with '=' has no key and is refused.
        const std::size_t equals = line.rfind('=');
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (equals == std::string::npos || equals == 0)
            return fail(std::string("expected KEY=RRGGBB, not ").append(model::Quoted(line)));
        std::string key = line.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        std::string value = line.substr(equals + 1);
        // The min turns npos into the full length, so a value made only of blanks becomes empty
        // and ParseHexColour then refuses it.
        value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
        // The colour is checked before the key, so a line with both faults reports the colour.
        const std::optional<lighting::Colour> colour = ParseHexColour(value);
        if (!colour)
            return fail(model::Quoted(value).append(" is not a colour RRGGBB"));
        const auto button = ButtonsByName().find(Lower(key));
        if (button == ButtonsByName().end())
            return fail(std::string("no key is called ")
                            .append(model::Quoted(key))
                            .append(" (tavrinctl colours lists the names)"));
        lines.push_back({button->second, *colour});
    }
    return lines;
}

}  // namespace tavrin::cli
