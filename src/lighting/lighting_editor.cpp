/*
 * Holds the last lighting snapshot, the edited profile's state, the brush and the selected user
 * layout, and turns each edit into keyboard traffic and layout file writes. Device work goes
 * through Send, which runs it at once or hands it to a LightingTraffic. The lambdas capture the
 * profile and outcomes by value, so they stay valid when run later. Per-key edits build a
 * PerKeyOutcome with the key_colours functions, send it, and keep its entries in the layout file.
 * Load or TakeSnapshot comes first, since SetProfile derives the state from the snapshot's
 * settings.
 */
#include "lighting/lighting_editor.h"

#include <optional>

namespace tavrin::lighting {

std::string LightingResult::Describe() const
{
    // The device failure comes first, then the file failure, joined by "; " when both happened.
    std::string text = device.Describe();
    if (!fileFailure.empty())
        text += (text.empty() ? "" : "; ") + std::string("the colour layout file ") + fileFailure
            + " could not be written";
    return text;
}

// The key holds the profile and, for each sequence, a bracket mark and each field with its byte
// count. For example, profile 1 with one bracketed 3-byte write to field 5 gives "settings 1 [
// 5:3". Values are left out, so changes to the same fields share a key.
std::string SupersedingKey(int profile, const std::vector<WriteSequence>& sequences)
{
    if (sequences.empty())
        return {};
    // Appended piece by piece: "literal" + string makes GCC 12 at -O3 warn falsely (-Wrestrict).
    std::string key = "settings ";
    key.append(std::to_string(profile));
    for (const WriteSequence& sequence : sequences) {
        key.append(sequence.bracketed ? " [" : " (");
        for (const SettingsWrite& write : sequence.writes) {
            key.append(" ");
            key.append(std::to_string(write.field));
            key.append(":");
            key.append(std::to_string(write.bytes.size()));
        }
    }
    return key;
}

LightingEditor::LightingEditor(device::DeviceCommands& commands, std::string userColourPrefix, std::string panelFile)
    : commands_(commands)
    , files_(std::move(userColourPrefix))
    , panelFile_(std::move(panelFile))
{
}

LightingResult LightingEditor::Load(bool withKeyColours, int profile)
{
    LightingResult result;
    // A part that could not be read keeps what was read before.
    LightingSnapshot snapshot = snapshot_;
    // ReadLighting fills the copy, and TakeSnapshot runs even on failure, keeping whatever was
    // read.
    result.device = ReadLighting(commands_, withKeyColours, snapshot);
    TakeSnapshot(std::move(snapshot), profile);
    return result;
}

void LightingEditor::TakeSnapshot(LightingSnapshot snapshot, int profile)
{
    snapshot_ = std::move(snapshot);
    modes_.Rebuild(snapshot_.modes);
    SetProfile(profile);
    // The panel's open state is re-read on every snapshot when a panel file was given.
    if (!panelFile_.empty())
        panelOpen_ = ReadPanelOpen(panelFile_);
}

LightingFailure LightingEditor::Send(LightingTraffic::Send send, const std::string& key)
{
    // With a traffic object, an empty failure may only mean the work was queued.
    return traffic_ ? traffic_->Run(std::move(send), key) : send(commands_);
}

void LightingEditor::SetProfile(int profile)
{
    profile_ = profile;
    // profile_ changes even for a profile with nothing to edit; the state and the layout then stay
    // as they were.
    if (!OnProfile())
        return;
    // The keyboard shows each profile's colours of the layout selected last in that profile.
    if (profile != selectedLayoutProfile_)
        TakeSelectedLayoutFromFile();
    const Colour paint = state_.paintColour;
    // The state comes from this profile's settings record in the snapshot.
    state_ = StateFromSettings(snapshot_.settings, profile);
    // The paint colour is the program's own choice, shared by all profiles, once one was made.
    if (paintChosen_)
        state_.paintColour = paint;
}

LightingResult LightingEditor::Change(const ControlOutcome& outcome)
{
    // The state is taken even off a user profile; only the send is skipped there.
    state_ = outcome.state;
    LightingResult result;
    if (OnProfile() && !outcome.sequences.empty())
        result.device
            = Send([profile = profile_, sequences = outcome.sequences](
                       device::DeviceCommands& commands) { return SendSequences(commands, profile, sequences); },
                SupersedingKey(profile_, outcome.sequences));
    return result;
}

LightingResult LightingEditor::SendPerKey(const PerKeyOutcome& outcome, int layout)
{
    LightingResult result;
    result.device = SendPerKeyOutcome(outcome);
    // The file is written whether or not the device took the change.
    if (!files_.WriteKeyEntries(profile_, layout, outcome.entries))
        result.fileFailure = files_.PathOf(profile_);
    return result;
}

LightingResult LightingEditor::SaveLayoutColours()
{
    LightingResult result;
    if (OnProfile() && !files_.WriteLayoutColours(profile_, selectedLayout_, CurrentLayoutColours()))
        result.fileFailure = files_.PathOf(profile_);
    return result;
}

LightingResult LightingEditor::Paint(int controlId)
{
    if (!OnProfile() || state_.mode != kPerKeyMode)
        return {};
    // Only Paint requires effect 19 to be current; ChangeBaseColour and PaintKeys do not check the
    // effect.
    return SendPerKey(PaintKey(snapshot_.colours, Slot(), controlId, brush_, state_), selectedLayout_);
}

LightingResult LightingEditor::ChangeBaseColour(Colour colour)
{
    if (!OnProfile())
        return {};
    return SendPerKey(SetBaseColour(snapshot_.colours, Slot(), state_, colour), selectedLayout_);
}

LightingResult LightingEditor::ChangePaintColour(Colour colour)
{
    // No keyboard traffic: the paint colour lives only in the program and the layout file.
    state_.paintColour = colour & 0xFFFFFF;
    paintChosen_ = true;
    return SaveLayoutColours();
}

LightingResult LightingEditor::ChooseBrush(Brush brush)
{
    brush_ = brush;
    return SaveLayoutColours();
}

LightingResult LightingEditor::PaintKeys(const std::vector<KeyPaint>& paints, int layout)
{
    // Entries go to `layout`, which may differ from the selected layout.
    if (!OnProfile() || layout < 0 || layout >= kUserLayoutCount)
        return {};
    return SendPerKey(lighting::PaintKeys(snapshot_.colours, Slot(), paints), layout);
}

LightingResult LightingEditor::SelectLayout(int layout)
{
    if (!OnProfile() || layout < 0 || layout >= kUserLayoutCount)
        return {};
    LightingResult result;
    // Keys painted into the shown layout were kept as they were painted, its brush and paint colour
    // as they were chosen; the rest of what it shows (colours read from the keyboard, defaults, the
    // base colour) only lives on the keyboard until now.
    if (!files_.WriteLayoutKeys(
            profile_, selectedLayout_, state_.baseColour, LayoutEntriesOf(snapshot_.colours, Slot()))
        || !files_.WriteSelectedLayout(profile_, layout)) {
        result.fileFailure = files_.PathOf(profile_);
        return result;
    }
    selectedLayout_ = layout;
    const LayoutColours colours = files_.ReadLayoutColours(profile_, layout);
    brush_ = colours.brush;
    state_.paintColour = colours.paint;
    paintChosen_ = true;
    // The base colour write added below is sent after these colours, in the same SendPerKeyOutcome
    // call.
    PerKeyOutcome outcome = TakeLayout(snapshot_.colours, Slot(), files_.ReadLayoutEntries(profile_, layout));
    // The record's base colour is the layout's too, so that a later read shows it and finds the
    // keys that follow it.
    if (colours.base != state_.baseColour) {
        state_.baseColour = colours.base;
        outcome.settingsWrites.push_back(
            {field::kBaseColour, {RedOf(colours.base), GreenOf(colours.base), BlueOf(colours.base)}});
    }
    result.device = SendPerKeyOutcome(outcome);
    return result;
}

LightingResult LightingEditor::RenameLayout(int layout, const std::string& name)
{
    LightingResult result;
    if (OnProfile() && layout >= 0 && layout < kUserLayoutCount && !files_.WriteLayoutName(profile_, layout, name))
        result.fileFailure = files_.PathOf(profile_);
    return result;
}

std::vector<std::string> LightingEditor::LayoutNames(std::string_view numbered) const
{
    std::vector<std::string> names;
    for (int layout = 0; layout < kUserLayoutCount; ++layout)
        names.push_back(LayoutListName(files_.LayoutName(static_cast<int>(Slot()), layout), layout, numbered));
    return names;
}

LightingResult LightingEditor::RestoreDefaults()
{
    LightingResult result;
    if (!OnProfile())
        return result;
    const ControlOutcome defaults = RestoreLightingDefaults(state_);
    const Colour paint = state_.paintColour;
    state_ = defaults.state;
    state_.paintColour = paint;
    std::optional<PerKeyOutcome> colours;
    if (modes_.Offers(kPerKeyMode)) {
        // The key defaults work on a copy, so their black base colour does not replace the base
        // colour the lighting defaults set in state_.
        LightingState coloured = state_;
        colours = RestoreKeyColourDefaults(snapshot_.colours, Slot(), coloured);
    }
    // The effect choice first, then the default colours, then the record written whole; the first
    // failure stops the rest.
    result.device = Send([profile = profile_, defaults, colours](device::DeviceCommands& commands) {
        LightingFailure failure = SendSequences(commands, profile, {defaults.sequences.front()});
        if (!failure.Failed() && colours)
            failure = lighting::SendPerKey(commands, profile, *colours);
        if (!failure.Failed())
            failure = SendSequences(commands, profile, {defaults.sequences.back()});
        return failure;
    });
    return result;
}

LightingFailure LightingEditor::SendPerKeyOutcome(const PerKeyOutcome& outcome)
{
    // The profile is captured now, so a queued send still targets the profile edited at the time.
    return Send([profile = profile_, outcome](
                    device::DeviceCommands& commands) { return lighting::SendPerKey(commands, profile, outcome); });
}

void LightingEditor::RebuildMarks()
{
    std::array<Colour, kSlotCount> bases{};
    // Each profile's base colour comes from its record at field::kBaseColour, so the marks follow
    // what the keyboard stored rather than state_.
    for (std::size_t slot = 0; slot < device::kProfileCount; ++slot)
        bases[slot] = ColourAt(snapshot_.settings, slot * device::kSettingsRecordSize + field::kBaseColour);
    snapshot_.colours.RebuildMarks(bases);
}

void LightingEditor::TakeSelectedLayoutFromFile()
{
    if (!OnProfile())
        return;
    const int layout = files_.SelectedLayout(profile_);
    // A selection in the file outside the layout range falls back to layout 0.
    selectedLayout_ = layout >= 0 && layout < kUserLayoutCount ? layout : 0;
    selectedLayoutProfile_ = profile_;
}

bool LightingEditor::SetPanelOpen(bool open)
{
    panelOpen_ = open;
    // panelOpen_ changes even when the write fails; without a panel file the call reports success.
    return panelFile_.empty() || WritePanelOpen(panelFile_, open);
}

}  // namespace tavrin::lighting
