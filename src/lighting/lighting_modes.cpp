/*
 * Describes the nineteen effects in a fixed table and turns the keyboard's effect list into packed
 * positions. It also looks up display names in a language file and derives which panel controls
 * and direction pictures to show. VisibleLightingControls and DirectionPicturesOf both read the
 * table through TraitsOf, so an unknown number falls back the same way in each. ModeTable keeps
 * its own copy of the list, so Rebuild must run on each new list.
 */
#include "lighting/lighting_modes.h"

#include "platform/private_profile.h"

namespace tavrin::lighting {
namespace {

// Short aliases keep each row of the table below on one line.
constexpr DirectionSet NoDirection = DirectionSet::None, LeftRight = DirectionSet::LeftRight,
                       UpDown = DirectionSet::UpDown, SpreadGather = DirectionSet::SpreadGather;
constexpr ColourGroup NoColour = ColourGroup::None, HX = ColourGroup::HX, FY = ColourGroup::FY;

// Effects 1–19 in order: speed, direction, colour group, colourful byte sent on selection.
constexpr std::array<ModeTraits, kLastMode> kModes = {{
    {true, LeftRight, HX, true},             // 1
    {true, LeftRight, HX, true},             // 2
    {true, LeftRight, HX, true},             // 3
    {true, NoDirection, NoColour, false},    // 4
    {true, NoDirection, HX, true},           // 5
    {false, NoDirection, FY, false},         // 6
    {true, NoDirection, HX, true},           // 7
    {true, NoDirection, HX, true},           // 8
    {true, NoDirection, HX, true},           // 9
    {true, NoDirection, HX, false},          // 10
    {true, NoDirection, NoColour, false},    // 11
    {true, UpDown, NoColour, false},         // 12
    {true, NoDirection, HX, true},           // 13
    {true, NoDirection, HX, true},           // 14
    {true, NoDirection, HX, true},           // 15
    {false, NoDirection, FY, false},         // 16
    {false, NoDirection, NoColour, false},   // 17: one of four fixed colours
    {false, SpreadGather, NoColour, false},  // 18
    {false, NoDirection, NoColour, false},   // 19: per-key colours
}};

// The entry `number` of `section` of a language file, or the number itself.
std::string NameOrNumber(const std::string& languageFile, const char* section, int number)
{
    // The decimal number is both the lookup key and the fallback. The empty default makes a
    // missing entry and an empty one look alike, so effect 7 without an entry is named "7".
    const std::string key = std::to_string(number);
    std::string name = platform::GetPrivateProfileString(section, key, "", languageFile);
    return name.empty() ? key : name;
}

}  // namespace

std::optional<ModeTraits> TraitsOf(int mode)
{
    if (mode < kFirstMode || mode > kLastMode)
        return std::nullopt;
    // Effect numbers start at 1 and the table at 0, so effect 17 reads kModes[16].
    return kModes[static_cast<std::size_t>(mode - kFirstMode)];
}

void ModeTable::Rebuild(std::span<const std::uint8_t, kModeListSize> list)
{
    // Starting from zero makes each rebuild replace the old positions. Zero bytes get no position,
    // so a list beginning {3, 0, 1, 0, …} gives ModeAt(0) = 3, ModeAt(1) = 1 and Count() = 2. The
    // span has the size of modes_, so count_ cannot pass its end.
    count_ = 0;
    for (std::uint8_t mode : list)
        if (mode != 0)
            modes_[count_++] = mode;
}

int ModeTable::ModeAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= count_)
        return 0;
    return modes_[static_cast<std::size_t>(position)];
}

int ModeTable::PositionOf(int mode) const
{
    // If the list repeats a number, the earlier position wins.
    for (std::size_t i = 0; i < count_; ++i)
        if (modes_[i] == mode)
            return static_cast<int>(i);
    return -1;
}

std::string EffectName(const std::string& languageFile, int mode)
{
    return NameOrNumber(languageFile, "Mode", mode);
}

std::string AmbientName(const std::string& languageFile, int choice)
{
    return NameOrNumber(languageFile, "LED", choice);
}

unsigned VisibleLightingControls(int mode, bool panelOpen, bool onProfile, int ambientChoice)
{
    if (!panelOpen || !onProfile)
        return 0;
    unsigned shown = kShowEffects | kShowAmbient;
    if (ambientChoice == 1)
        shown |= kShowAmbientColour;
    const std::optional<ModeTraits> traits = TraitsOf(mode);
    if (!traits)
        return shown;
    // Brightness is added only after the known-effect check. Example: effect 12 with ambient
    // choice 2 shows effects, ambient, brightness, speed and direction, because 12 has speed, the
    // up/down set and no colour group.
    shown |= kShowBrightness;
    if (traits->speed)
        shown |= kShowSpeed;
    if (traits->direction != DirectionSet::None)
        shown |= kShowDirection;
    if (traits->colours == ColourGroup::HX)
        shown |= kShowColoursHX;
    if (traits->colours == ColourGroup::FY)
        shown |= kShowColoursFY;
    if (mode == kFixedColourMode)
        shown |= kShowFixedColours;
    if (mode == kPerKeyMode)
        shown |= kShowPerKeyTools;
    return shown;
}

DirectionPictures DirectionPicturesOf(int mode)
{
    const std::optional<ModeTraits> traits = TraitsOf(mode);
    // An unknown number counts as having no direction, so it gets the left/right pictures with an
    // empty suffix.
    const DirectionSet set = traits ? traits->direction : DirectionSet::None;
    if (set == DirectionSet::UpDown)
        return {"upup.bmp", "updown.bmp", "downup.bmp", "downdown.bmp", "3"};
    if (set == DirectionSet::SpreadGather)
        return {"kuosan.bmp", "kuosandown.bmp", "julong.bmp", "julongdown.bmp", ""};
    return {"leftup.bmp", "leftdown.bmp", "rightup.bmp", "rightdown.bmp", set == DirectionSet::LeftRight ? "2" : ""};
}

}  // namespace tavrin::lighting
