/*
 * Builds the main window's looks: it loads the lighting bitmaps, creates each control of the main
 * window table as a child of the window, places it from the layout file and gives image buttons
 * their pieces of the state pictures. It then applies fonts, text colours, first pictures and
 * slider pictures. The constructor's order matters: bitmaps before ApplyLooks, which looks them up
 * by name, and grouping into `parts_` before anything that reaches controls through those groups.
 * The `controls_` map owns every widget made here, and a one-second timer keeps toggling the
 * arrows' phase and moving their picture offsets.
 */
#include "ui/main_window_skin.h"

#include <QComboBox>

#include "ui/base_dialog.h"
#include "ui/color_static.h"
#include "ui/picture_static.h"
#include "ui/png_button.h"
#include "ui/skin_color_button.h"
#include "ui/skin_fonts.h"
#include "ui/skin_pictures.h"
#include "ui/skin_slider.h"

namespace tavrin::ui {
namespace {

// The lighting panel's bitmaps besides the numbered ones.
constexpr const char* kNamedBitmaps[] = {"dengup", "dengdown", "leftup", "leftdown", "rightup", "rightdown", "upup",
    "updown", "downup", "downdown", "julong", "julongdown", "kuosan", "kuosandown", "hong", "hongok", "huang",
    "huangok", "lv", "lvok", "lan", "lanok", "sjsup", "sjsdown", "user1up", "user1down", "user2up", "user2down"};
// The busy animation's frames, loaded as "jdt1.bmp" to "jdt10.bmp".
constexpr int kBusyFrames = 10;
// Slider pictures: brightness position v shows "v+1.bmp", speed position v "27+v.bmp".
constexpr int kFirstBrightnessPicture = 1;
// LoadBitmaps loads the numbered pictures from 0 up to this plus 24, so 51 is the last.
constexpr int kFirstSpeedPicture = 27;

// Passed to SetTextStyle for normal, pressed and (with the next two) hover and disabled text.
constexpr std::uint32_t kButtonText = 0x00FFFFFF;
constexpr std::uint32_t kButtonTextHover = 0x0000D7FF;
constexpr std::uint32_t kButtonTextDisabled = 0x00808080;

}  // namespace

// The `targets` array pairs with `kStatePictureFiles` by index, so both lists must keep the same
// order. Loading stops at the first null picture; the pictures already loaded are dropped and
// `failed` names that file.
std::optional<MainWindowSkin::StatePictures> MainWindowSkin::LoadStatePictures(
    const std::string& skinFolder, std::string& failed)
{
    StatePictures pictures;
    SkinPicture* const targets[] = {&pictures.normal, &pictures.over, &pictures.down, &pictures.disable,
        &pictures.arrow, &pictures.colour0, &pictures.colour1};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        *targets[i] = SkinPicture::Load(skinFolder + kStatePictureFiles[i]);
        if (targets[i]->IsNull()) {
            failed = kStatePictureFiles[i];
            return std::nullopt;
        }
    }
    return pictures;
}

MainWindowSkin::MainWindowSkin(CBaseDialog& window, StatePictures pictures, bool arrowsUp)
    : window_(window)
    , pictures_(std::move(pictures))
    , arrowsUp_(arrowsUp)
{
    // Must come before ApplyLooks, whose Bitmap lookups would otherwise all return the empty
    // picture.
    LoadBitmaps();
    // Each side's four offset rectangles are read once here; blinking and SetArrowsUp only choose
    // among them.
    leftArrow_ = ReadArrowOffsets(ArrowSide::Left);
    rightArrow_ = ReadArrowOffsets(ArrowSide::Right);
    // Each widget is named by its skin key and tagged with its id, then placed and shown or hidden
    // as the table says.
    for (const MainControl& control : MainWindowControls()) {
        QWidget* widget = CreateControl(control);
        widget->setObjectName(QString::fromStdString(control.key));
        widget->setProperty("controlId", control.id);
        controls_[control.id] = widget;
        Place(control, widget);
        widget->setVisible(!control.startsHidden);
    }
    // Groups are filled through Control, so an id missing from `controls_` leaves a null member in
    // its group.
    parts_ = GroupMainWindowControls([this](int id) { return Control(id); });
    ApplyLooks();
    // Sets the arrows' picture offsets from the stored rectangles, replacing whatever offset Place
    // gave them.
    ApplyArrowOffsets();
    arrowTimer_.setInterval(kArrowBlinkMs);
    // Every timeout toggles the phase between 1 and 2 and moves the arrows' pictures.
    QObject::connect(&arrowTimer_, &QTimer::timeout, [this] { AdvanceArrowBlink(); });
    arrowTimer_.start();
}

MainWindowSkin::~MainWindowSkin()
{
    // Stopped first, so no blink reaches an arrow button after it has been deleted below.
    arrowTimer_.stop();
    for (auto& [id, widget] : controls_)
        delete widget;
}

// Every name gets an entry in `bitmaps_`, even when its load gives a null picture.
void MainWindowSkin::LoadBitmaps()
{
    const auto load
        = [this](const std::string& name) { bitmaps_[name] = SkinPicture::Load(window_.SkinFolder() + name); };
    for (const char* name : kNamedBitmaps)
        load(std::string(name) + ".bmp");
    for (int frame = 1; frame <= kBusyFrames; ++frame)
        load("jdt" + std::to_string(frame) + ".bmp");
    // "0.bmp" is loaded with the slider pictures but no position shows it; 26 is not used.
    for (int number = 0; number <= kFirstSpeedPicture + 24; ++number)
        if (number != 26)
            load(std::to_string(number) + ".bmp");
}

// An unknown name returns one shared, default-constructed static picture, so the returned
// reference stays valid either way.
const SkinPicture& MainWindowSkin::Bitmap(const std::string& name) const
{
    static const SkinPicture none;
    const auto found = bitmaps_.find(name);
    return found == bitmaps_.end() ? none : found->second;
}

QWidget* MainWindowSkin::Control(int id) const
{
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Each widget is created with the window as its parent; the final return covers a kind outside the
// switch.
QWidget* MainWindowSkin::CreateControl(const MainControl& control)
{
    switch (control.kind) {
    case ControlKind::ImageButton:
        return new CPngButton(&window_);
    case ControlKind::Label:
        return new ColorStatic(&window_);
    case ControlKind::Picture:
        return new PictureStatic(&window_);
    case ControlKind::DropDownList:
        return new QComboBox(&window_);
    case ControlKind::EditableDropDown: {
        auto* combo = new QComboBox(&window_);
        combo->setEditable(true);
        return combo;
    }
    case ControlKind::Slider:
        return new CSkinSlider(&window_);
    case ControlKind::ColourButton:
        return new CSkinColorBtn(&window_);
    }
    return new QWidget(&window_);
}

// Reads the control's value from the placement section under its skin key. Only TwoKeys controls
// also read an offset, from the arrow-offset section; every other rule gets `kMissingPlacement` as
// its offset value.
void MainWindowSkin::Place(const MainControl& control, QWidget* widget)
{
    const std::string& file = window_.LayoutFile();
    const std::string value = ReadPlacementValue(file, kPlacementSection, control.key);
    std::string offsetValue = kMissingPlacement;
    if (control.rule == PlacingRule::TwoKeys) {
        // Only the left-arrow id counts as left; every other TwoKeys control reads the right-hand
        // key.
        const ArrowSide side = control.id == main_id::kLeftArrow ? ArrowSide::Left : ArrowSide::Right;
        offsetValue = ReadPlacementValue(file, kArrowOffsetSection, ArrowOffsetKey(side, arrowsUp_, arrowPhase_));
    }
    const Placement placement = PlaceByRule(control.rule, value, offsetValue);
    // Without resize the widget keeps its current size and is only moved.
    if (placement.resize)
        widget->setGeometry(placement.x, placement.y, placement.width, placement.height);
    else
        widget->move(placement.x, placement.y);
    // Only image buttons whose rule yields a picture offset get cut pictures from the state
    // pictures.
    if (auto* button = qobject_cast<CPngButton*>(widget); button && placement.hasPictureOffset)
        GivePictures(control, *button, placement.offsetX, placement.offsetY);
    if (placement.disable)
        widget->setEnabled(false);
    widget->update();
}

// SetSkin takes pictures in the order the PictureSet comments list: normal, hover, pressed,
// disabled, checked. None falls through to the Standard set.
void MainWindowSkin::GivePictures(const MainControl& control, CPngButton& button, int x, int y)
{
    const StatePictures& p = pictures_;
    switch (control.pictures) {
    case PictureSet::Standard:
    case PictureSet::None:
        button.SetSkin(x, y, p.normal, p.over, p.down, p.normal, p.disable, false);
        break;
    case PictureSet::Lock:
        button.SetSkin(x, y, p.normal, p.normal, p.normal, p.normal, p.over, false);
        break;
    case PictureSet::Link:
        button.SetSkin(x, y, p.normal, p.over, p.disable, p.normal, p.normal, false);
        break;
    case PictureSet::Apply:
        button.SetSkin(x, y, p.normal, p.over, p.down, p.disable, p.disable, false);
        break;
    case PictureSet::Flip:
        button.SetSkin(x, y, p.normal, p.normal, p.normal, p.normal, p.disable, false);
        break;
    case PictureSet::Arrow:
        button.SetSkin(x, y, p.arrow, p.arrow, p.arrow, p.arrow, p.arrow, false);
        break;
    }
}

void MainWindowSkin::ApplyLooks()
{
    // These buttons get Arial 10 text styling. The version button gets its own smaller style and
    // font and is skipped by the main-font loop, so its font survives.
    const WindowButtons& b = parts_.buttons;
    // The buttons that carry a text of their own in the main window's button font.
    for (CPngButton* button :
        {b.ok, b.cancel, b.apply, b.macro, b.defaultMode, b.profiles[0], b.profiles[1], b.profiles[2], b.switchMode})
        button->SetTextStyle(true, 10, "Arial", kButtonText, kButtonTextHover, kButtonText, kButtonTextDisabled);
    b.version->SetTextStyle(true, 8, "Verdana", kButtonText, kButtonText, kButtonText, kButtonTextDisabled);
    b.version->setFont(VersionTextFont());
    for (const auto& [id, widget] : controls_) {
        if (auto* button = qobject_cast<CPngButton*>(widget); button && button != b.version)
            button->setFont(MainButtonFont());
        // Every label, the working-mode label included, gets the label colour; the two lines after
        // the loop then override that label's font and colour.
        if (auto* label = qobject_cast<ColorStatic*>(widget))
            label->SetTextColour(kLabelTextColour);
    }
    b.workingModeLabel->setFont(WorkingModeFont());
    b.workingModeLabel->SetTextColour(kWorkingModeTextColour);

    // What each picture shows before the window's behaviour sets it: the closed panel and the
    // unselected state of every switch.
    const LightingPanelControls& l = parts_.lighting;
    // Each picture widget first shows its closed or unselected bitmap, and the busy picture shows
    // its first frame.
    const std::pair<PictureStatic*, const char*> firstPictures[]
        = {{l.openSwitch, "dengup.bmp"}, {l.firstDirection, "leftup.bmp"}, {l.secondDirection, "rightup.bmp"},
            {l.hx.colourfulSwitch, "sjsup.bmp"}, {l.fy.colourfulSwitch, "sjsup.bmp"}, {l.fixedColours[0], "hong.bmp"},
            {l.fixedColours[1], "huang.bmp"}, {l.fixedColours[2], "lv.bmp"}, {l.fixedColours[3], "lan.bmp"},
            {l.paintBrush, "user1up.bmp"}, {l.baseBrush, "user2up.bmp"}, {b.busy, "jdt1.bmp"}};
    for (const auto& [picture, name] : firstPictures)
        picture->SetPicture(Bitmap(name));
    // Position p shows picture firstPicture+p. For example, brightness position 0 shows "1.bmp"
    // and speed position 3 shows "30.bmp". A missing file gives the empty picture.
    const auto slider = [this](CSkinSlider& control, int firstPicture) {
        std::vector<SkinPicture> pictures;
        for (int position = 0; position < CSkinSlider::kPositions; ++position)
            pictures.push_back(Bitmap(std::to_string(firstPicture + position) + ".bmp"));
        control.SetPictures(std::move(pictures));
    };
    slider(*l.brightness, kFirstBrightnessPicture);
    slider(*l.speed, kFirstSpeedPicture);
}

// The label and its two pictures pair with kDirectionKeys by index, and each key takes the
// effect's suffix. For mode 12 the label reads "CONTROL_BLFXStatic3"; for modes 1 to 3 it reads
// "CONTROL_BLFXStatic2". They are only moved, never resized.
void MainWindowSkin::PlaceDirectionGroup(int mode)
{
    const std::string suffix = DirectionLayoutSuffix(mode);
    const LightingPanelControls& l = parts_.lighting;
    QWidget* const group[] = {l.directionLabel, l.firstDirection, l.secondDirection};
    for (std::size_t i = 0; i < std::size(group); ++i) {
        const std::string value
            = ReadPlacementValue(window_.LayoutFile(), kPlacementSection, kDirectionKeys[i] + suffix);
        const Placement placement = PlaceByRule(PlacingRule::MoveOnly, value);
        group[i]->move(placement.x, placement.y);
        group[i]->update();
    }
}

MainWindowSkin::ArrowOffsets MainWindowSkin::ReadArrowOffsets(ArrowSide side) const
{
    ArrowOffsets offsets;
    // Phase 1 and phase 2 go to indexes 0 and 1 of the up and down arrays.
    for (int phase = 1; phase <= 2; ++phase) {
        const auto read = [&](bool up) {
            return ParseSkinRect(
                ReadPlacementValue(window_.LayoutFile(), kArrowOffsetSection, ArrowOffsetKey(side, up, phase)));
        };
        offsets.up[phase - 1] = read(true);
        offsets.down[phase - 1] = read(false);
    }
    return offsets;
}

void MainWindowSkin::SetArrowsUp(bool up)
{
    arrowsUp_ = up;
    // Applied at once rather than at the next blink.
    ApplyArrowOffsets();
}

void MainWindowSkin::HideLayoutFlip()
{
    // Stopping the timer freezes the phase at its current value; nothing restarts it here.
    arrowTimer_.stop();
    const WindowButtons& b = parts_.buttons;
    for (CPngButton* flip : {b.flipFirst, b.flipSecond, b.flipIndicator, b.leftArrow, b.rightArrow})
        flip->hide();
}

void MainWindowSkin::AdvanceArrowBlink()
{
    // Toggles the phase: 1 becomes 2 and 2 becomes 1.
    arrowPhase_ = arrowPhase_ == 1 ? 2 : 1;
    ApplyArrowOffsets();
}

void MainWindowSkin::ApplyArrowOffsets()
{
    const auto apply = [this](CPngButton* button, const ArrowOffsets& offsets) {
        // Picks the stored rectangle by direction and phase; for example, arrows up in phase 2 use
        // `up[1]`. Only the picture offset changes, not the button's geometry.
        const SkinRect& offset = arrowsUp_ ? offsets.up[arrowPhase_ - 1] : offsets.down[arrowPhase_ - 1];
        button->SetPictureOffset(offset.x, offset.y);
    };
    apply(parts_.buttons.leftArrow, leftArrow_);
    apply(parts_.buttons.rightArrow, rightArrow_);
}

}  // namespace tavrin::ui
