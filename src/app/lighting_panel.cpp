/*
 * Ties the skin's lighting controls to the LightingEditor. Most control signals become a change of
 * the lighting state that Change builds from the current state, hands to the editor, reports on if
 * it fails, and then redraws. Refresh redraws every control from the editor's state, and while
 * refreshing_ is set Change drops the signals that redraw raises. On the keyboard picture, a timer
 * draws preview frames while the panel is open on a profile. In the per-key effect, a left press
 * paints keys and dragging paints across them. SetSuspended hands the keys' frames to the key
 * tester and hides every lighting control.
 */
#include "app/lighting_panel.h"

#include "app/preview_drawing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWidget>

#include "lighting/lighting_modes.h"
#include "model/language_texts.h"
#include "model/user_messages.h"
#include "ui/button_face_layer.h"
#include "ui/color_static.h"
#include "ui/main_window_skin.h"
#include "ui/picture_static.h"
#include "ui/png_button.h"
#include "ui/skin_color_button.h"
#include "ui/skin_pictures.h"
#include "ui/skin_slider.h"

namespace tavrin::app {

namespace {

using lighting::Colour;

// Picture name stems, one per fixed-colour index; the chosen one gets "ok" before its extension.
constexpr const char* kFixedColourPictures[] = {"hong", "huang", "lv", "lan"};

}  // namespace

LightingPanel::LightingPanel(Host host, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
{
    // buttons_[place] pairs with LitButtons()[place]; a key the skin lacks gives null.
    for (std::size_t place = 0; place < buttons_.size(); ++place)
        buttons_[place] = host_.skin->Keyboard().ButtonWithId(lighting::LitButtons()[place].controlId);
    previewLayer_ = MakePreviewLayer(buttons_);
    previewTimer_.setTimerType(Qt::PreciseTimer);
    connect(&previewTimer_, &QTimer::timeout, this, [this] { Tick(); });
    Connect();
    OrderTabs();
}

LightingPanel::~LightingPanel()
{
    // Stops the timer and uncovers the layer before the keys are cleared and the layer deleted.
    StopPreview();
    ClearFrames();
    delete previewLayer_.data();
}

void LightingPanel::Connect()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    lighting::LightingEditor& editor = *host_.editor;
    // The pictures that act when clicked are reached by Tab too, and Space clicks them.
    for (ui::PictureStatic* picture :
        {l.openSwitch, l.firstDirection, l.secondDirection, l.hx.colourfulSwitch, l.fy.colourfulSwitch,
            l.fixedColours[0], l.fixedColours[1], l.fixedColours[2], l.fixedColours[3], l.paintBrush, l.baseBrush})
        picture->SetKeyboardClickable(true);
    // The switch flips whatever the editor holds now.
    connect(l.openSwitch, &ui::PictureStatic::Clicked, this, [this] { SetOpen(!host_.editor->PanelOpen()); });
    // activated comes only from the user, not from setCurrentIndex, so FillLists' own changes
    // never reach the editor.
    connect(l.effects, qOverload<int>(&QComboBox::activated), this, [this](int position) { OnEffectChosen(position); });
    connect(l.brightness, &QAbstractSlider::valueChanged, this,
        [this](int v) { Change([v](const auto& s) { return lighting::MoveBrightness(s, v); }); });
    connect(l.speed, &QAbstractSlider::valueChanged, this,
        [this](int v) { Change([v](const auto& s) { return lighting::MoveSpeed(s, v); }); });
    connect(l.firstDirection, &ui::PictureStatic::Clicked, this,
        [this] { Change([](const auto& s) { return lighting::ChooseDirection(s, lighting::kDirectionFirst); }); });
    connect(l.secondDirection, &ui::PictureStatic::Clicked, this,
        [this] { Change([](const auto& s) { return lighting::ChooseDirection(s, lighting::kDirectionSecond); }); });
    for (const ui::EffectColourGroup* group : {&l.hx, &l.fy}) {
        connect(group->colour, &ui::CSkinColorBtn::ColourChosen, this, [this](std::uint32_t c) { OnColourChosen(c); });
        connect(group->colourfulSwitch, &ui::PictureStatic::Clicked, this,
            [this] { Change([](const auto& s) { return lighting::SetColourful(s, !s.colourful); }); });
    }
    for (int k = 0; k < static_cast<int>(l.fixedColours.size()); ++k)
        connect(l.fixedColours[static_cast<std::size_t>(k)], &ui::PictureStatic::Clicked, this,
            [this, k] { Change([k](const auto& s) { return lighting::ChooseFixedColour(s, k); }); });
    for (int k = 0; k < static_cast<int>(l.reportRates.size()); ++k)
        connect(l.reportRates[static_cast<std::size_t>(k)], &QAbstractButton::clicked, this,
            [this, k] { Change([k](const auto& s) { return lighting::ChooseReportRate(s, k); }); });
    // The ambient choices count from 1 and the list from 0, so position 0 is choice 1.
    connect(l.ambient, qOverload<int>(&QComboBox::activated), this,
        [this](int k) { Change([k](const auto& s) { return lighting::ChooseAmbient(s, k + 1); }); });
    connect(l.ambientColour, &ui::CSkinColorBtn::ColourChosen, this,
        [this](std::uint32_t c) { Change([c](const auto& s) { return lighting::ChooseAmbientColour(s, c); }); });

    // The per-key colours, brushes and layouts go straight to the editor, not through Change, and
    // redraw only what they touch.
    connect(l.paintColour, &ui::CSkinColorBtn::ColourChosen, this, [this, &editor](std::uint32_t c) {
        Report(editor.ChangePaintColour(c));
        ShowPerKeyTools();
    });
    connect(l.baseColour, &ui::CSkinColorBtn::ColourChosen, this, [this, &editor](std::uint32_t c) {
        Report(editor.ChangeBaseColour(c));
        ShowPerKeyTools();
        ShowKeyColours();
    });
    connect(l.paintBrush, &ui::PictureStatic::Clicked, this, [this, &editor] {
        Report(editor.ChooseBrush(lighting::Brush::Paint));
        ShowPerKeyTools();
    });
    connect(l.baseBrush, &ui::PictureStatic::Clicked, this, [this, &editor] {
        Report(editor.ChooseBrush(lighting::Brush::Base));
        ShowPerKeyTools();
    });
    connect(l.userLayouts, qOverload<int>(&QComboBox::activated), this, [this, &editor](int layout) {
        Report(editor.SelectLayout(layout));
        ShowPerKeyTools();
        ShowKeyColours();
    });
    if (QLineEdit* edit = l.userLayouts->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this, &editor, &l, edit](const QString& text) {
            // The new name goes to the layout the editor has selected.
            const int layout = editor.SelectedLayout();
            Report(editor.RenameLayout(layout, text.toStdString()));
            // The list puts the entry's text into the edit field again, which moves the cursor to
            // the end: typing goes on where it was.
            const int cursor = edit->cursorPosition();
            // Blocking the list keeps setItemText from raising signals that would act on the
            // layout again.
            const QSignalBlocker quiet(l.userLayouts);
            l.userLayouts->setItemText(layout, text);
            edit->setCursorPosition(cursor);
        });

    // "Other" in every colour button asks through the window's seam.
    for (ui::CSkinColorBtn* button : {l.hx.colour, l.fy.colour, l.paintColour, l.baseColour, l.ambientColour})
        button->SetOtherColourPicker([this](const QColor& initial, QWidget*) -> std::optional<QColor> {
            const auto chosen = host_.messages->ChooseColour(ui::ValueOfColour(initial));
            // When no colour comes back, the button gets none.
            if (!chosen)
                return std::nullopt;
            return ui::ColourOfValue(*chosen);
        });

    // Painting follows a press across the keys.
    for (const lighting::LitButton& lit : lighting::LitButtons())
        if (lighting::PaintableLedOf(lit.controlId))
            if (ui::CPngButton* button = host_.skin->Keyboard().ButtonWithId(lit.controlId))
                button->installEventFilter(this);
}

void LightingPanel::Change(const std::function<lighting::ControlOutcome(const lighting::LightingState&)>& change)
{
    // Drops the signals raised by Refresh's own redraw; off a profile nothing changes.
    if (refreshing_ || !host_.editor->OnProfile())
        return;
    lighting::LightingEditor& editor = *host_.editor;
    const lighting::ControlOutcome outcome = change(editor.State());
    // An outcome with no sequences and an unchanged state has nothing to send.
    if (outcome.sequences.empty() && outcome.state == editor.State())
        return;
    Report(editor.Change(outcome));
    // Only what the change touched is drawn again.
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingState& s = editor.State();
    // The blockers keep the writes below from calling Change again.
    const QSignalBlocker b1(l.brightness), b2(l.speed), b3(l.ambient);
    l.brightness->setValue(s.brightness);
    l.speed->setValue(lighting::SpeedPosition(s.speed));
    l.hx.colour->SetColour(s.effectColour);
    l.fy.colour->SetColour(s.effectColour);
    l.ambientColour->SetColour(s.ambientColour);
    // Example: ambient choice 2 is list index 1.
    l.ambient->setCurrentIndex(s.ambientChoice - 1);
    for (std::size_t k = 0; k < l.reportRates.size(); ++k)
        l.reportRates[k]->SetChecked(static_cast<int>(k) == s.reportRate);
    ShowColourfulSwitches();
    ShowFixedColours();
    ShowDirectionPictures();
    ApplyVisibility();
}

void LightingPanel::Report(const lighting::LightingResult& result)
{
    if (result.Ok())
        return;
    host_.messages->Notify(result.Describe()
        + (result.device.Failed() ? ". Tavrin reads the keyboard's lighting again to show what it holds." : "."));
    if (result.device.Failed() && host_.reloadLighting)
        host_.reloadLighting();
}

void LightingPanel::OnEffectChosen(int position)
{
    const int mode = host_.editor->Modes().ModeAt(position);
    // A mode of 0 at that position changes nothing.
    if (mode == 0)
        return;
    Change([mode](const auto& s) { return lighting::SelectEffect(s, mode); });
    host_.skin->PlaceDirectionGroup(mode);
    // Because the direction group can move, the tab order is rebuilt after PlaceDirectionGroup.
    OrderTabs();  // the direction's place may differ by effect
    if (mode == lighting::kPerKeyMode)
        ShowKeyColours();
    else
        ClearFrames();
    // The preview starts from its first frame with the first period; Tick moves the timer to
    // kPreviewPeriodMs afterwards.
    preview_.Reset();
    StartPreview(kPreviewFirstPeriodMs);
}

void LightingPanel::OnColourChosen(Colour colour)
{
    Change([colour](const auto& s) { return lighting::ChooseEffectColour(s, colour); });
}

void LightingPanel::Refresh()
{
    // Held while the controls are rewritten, so any signal they raise is dropped in Change.
    refreshing_ = true;
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingEditor& editor = *host_.editor;
    const lighting::LightingState& s = editor.State();
    FillLists();
    {
        const QSignalBlocker b1(l.brightness), b2(l.speed);
        l.brightness->setValue(s.brightness);
        l.speed->setValue(lighting::SpeedPosition(s.speed));
    }
    for (std::size_t k = 0; k < l.reportRates.size(); ++k)
        l.reportRates[k]->SetChecked(static_cast<int>(k) == s.reportRate);
    l.hx.colour->SetColour(s.effectColour);
    l.fy.colour->SetColour(s.effectColour);
    l.ambientColour->SetColour(s.ambientColour);
    ShowColourfulSwitches();
    FillLayouts();
    ShowPerKeyTools();
    ShowFixedColours();
    ShowDirectionPictures();
    host_.skin->PlaceDirectionGroup(s.mode);
    OrderTabs();
    refreshing_ = false;

    l.openSwitch->SetPicture(host_.skin->Bitmap(editor.PanelOpen() ? "dengdown.bmp" : "dengup.bmp"));
    // Runs after refreshing_ is cleared, with the state already drawn.
    ApplyVisibility();
    if (!editor.OnProfile() || !editor.PanelOpen()) {
        // A closed panel or the default profile: the keys show no lighting.
        StopPreview();
        ClearFrames();
        return;
    }
    if (s.mode == lighting::kPerKeyMode)
        ShowKeyColours();
    StartPreview(kPreviewPeriodMs);
}

void LightingPanel::Relabel(int languageIndex)
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const std::pair<ui::ColorStatic*, const char*> labels[]
        = {{l.title, "IDS_KEYBOARD_FUNC_DENG"}, {l.brightnessLabel, "IDS_KEYBOARD_FUNC_TEXTLIGHT"},
            {l.speedLabel, "IDS_KEYBOARD_FUNC_SPEED"}, {l.directionLabel, "IDS_KEYBOARD_FUNC_FX"},
            {l.hx.label, "IDS_KEYBOARD_FUNC_COLOR"}, {l.hx.colourfulLabel, "IDS_KEYBOARD_FUNC_COLOURFUL"},
            {l.fy.label, "IDS_KEYBOARD_FUNC_COLOR"}, {l.fy.colourfulLabel, "IDS_KEYBOARD_FUNC_COLOURFUL"},
            {l.paintColourLabel, "IDS_KEYBOARD_FUNC_COLOR"}, {l.baseColourLabel, "IDS_KEYBOARD_FUNC_JCOLOR"},
            {l.brushLabel, "IDS_KEYBOARD_FUNC_TOOL"}, {l.ambientLabel, "IDS_KEYBOARD_FUNC_LED"},
            {l.ambientColourLabel, "IDS_KEYBOARD_FUNC_SIDECOLOR"}, {l.reportLabel, "IDS_KEYBOARD_FUNC_USB"}};
    for (const auto& [label, key] : labels)
        label->setText(QString::fromStdString(host_.texts->Text(key, languageIndex)));
}

void LightingPanel::SetOpen(bool open)
{
    lighting::LightingEditor& editor = *host_.editor;
    if (open && !editor.OnProfile())
        return;  // the default profile has no lighting to edit
    // A false answer only brings a notice; the panel still goes on to close or redraw.
    if (!editor.SetPanelOpen(open))
        host_.messages->Notify(host_.texts->Text("IDS_LIGHTING_PANEL_NOT_SAVED"));
    if (!open) {
        StopPreview();
        ClearFrames();
        // The window may supply this callback to restore the keys' normal look.
        if (host_.normalKeyLook)
            host_.normalKeyLook();
    }
    Refresh();
}

bool LightingPanel::TakesKeyClicks() const
{
    // Painting, per-key colours and the preview all need this: not suspended, panel open, on a
    // profile.
    return !suspended_ && host_.editor->PanelOpen() && host_.editor->OnProfile();
}

void LightingPanel::SetSuspended(bool suspended)
{
    // Asking for the state already held does nothing, and Refresh is not run again.
    if (suspended == suspended_)
        return;
    if (suspended) {
        // This must happen before suspended_ is set, since ShowFrame draws nothing while
        // suspended.
        StopPreview();
        ClearFrames();
    }
    suspended_ = suspended;
    Refresh();
}

void LightingPanel::RestoreDefaults()
{
    if (!host_.editor->OnProfile())
        return;
    Report(host_.editor->RestoreDefaults());
    // The preview restarts from its first frame on the restored state.
    preview_.Reset();
    Refresh();
    if (host_.editor->PanelOpen())
        StartPreview(kPreviewPeriodMs);
}

void LightingPanel::PaintKey(int controlId)
{
    if (!TakesKeyClicks() || host_.editor->State().mode != lighting::kPerKeyMode)
        return;
    // A drag over the same key raises many moves; each key is painted once until it is left or a
    // new press comes.
    if (lastPainted_ == controlId)
        return;
    lastPainted_ = controlId;
    Report(host_.editor->Paint(controlId));
    ShowKeyColours();
}

bool LightingPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Other events pass untouched. The filter always returns false, so the buttons still get every
    // event.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* button = qobject_cast<ui::CPngButton*>(watched);
    if (!button || !TakesKeyClicks())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        painting_ = true;
        // A new press may repaint the key painted last.
        lastPainted_.reset();
        // The pressed button is matched to its control id by looking through LitButtons.
        for (const lighting::LitButton& lit : lighting::LitButtons())
            if (host_.skin->Keyboard().ButtonWithId(lit.controlId) == button)
                PaintKey(lit.controlId);
    } else if (type == QEvent::MouseMove && painting_ && (mouse->buttons() & Qt::LeftButton)) {
        // The pressed button keeps the mouse: the key under it is found in the window.
        QWidget* under = host_.window->childAt(host_.window->mapFromGlobal(mouse->globalPosition().toPoint()));
        for (const lighting::LitButton& lit : lighting::LitButtons())
            if (under && host_.skin->Keyboard().ButtonWithId(lit.controlId) == under)
                PaintKey(lit.controlId);
    } else if (type == QEvent::MouseButtonRelease) {
        // Any release ends painting, whichever button it was.
        painting_ = false;
    }
    return false;
}

void LightingPanel::ApplyVisibility()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingState& s = host_.editor->State();
    // While suspended, every bit is off, so all the controls below are hidden, along with the
    // title and the switch.
    const unsigned shown = suspended_ ? 0u
                                      : lighting::VisibleLightingControls(s.mode, host_.editor->PanelOpen(),
                                          host_.editor->OnProfile(), s.ambientChoice);
    l.title->setVisible(!suspended_);
    l.openSwitch->setVisible(!suspended_);
    const auto show = [shown](unsigned bit, std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets)
            widget->setVisible((shown & bit) != 0);
    };
    show(lighting::kShowEffects, {l.effects});
    show(lighting::kShowBrightness, {l.brightnessLabel, l.brightness});
    show(lighting::kShowSpeed, {l.speedLabel, l.speed});
    show(lighting::kShowDirection, {l.directionLabel, l.firstDirection, l.secondDirection});
    show(lighting::kShowColoursHX, {l.hx.label, l.hx.colour, l.hx.colourfulLabel, l.hx.colourfulSwitch});
    show(lighting::kShowColoursFY, {l.fy.label, l.fy.colour, l.fy.colourfulLabel, l.fy.colourfulSwitch});
    show(lighting::kShowFixedColours, {l.fixedColours[0], l.fixedColours[1], l.fixedColours[2], l.fixedColours[3]});
    show(lighting::kShowPerKeyTools,
        {l.paintColourLabel, l.paintColour, l.baseColourLabel, l.baseColour, l.brushLabel, l.paintBrush, l.baseBrush,
            l.userLayouts});
    show(lighting::kShowAmbient, {l.ambientLabel, l.ambient});
    show(lighting::kShowAmbientColour, {l.ambientColourLabel, l.ambientColour});
    // The report rate belongs to the open panel on a profile, whatever the effect.
    show(lighting::kShowAmbient,
        {l.reportLabel, l.reportRates[0], l.reportRates[1], l.reportRates[2], l.reportRates[3]});
    // Hidden last, so no bit above can show these.
    for (QWidget* widget : l.alwaysHidden)
        widget->hide();
}

void LightingPanel::ShowDirectionPictures()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingState& s = host_.editor->State();
    const lighting::DirectionPictures pictures = lighting::DirectionPicturesOf(s.mode);
    // The chosen direction shows its selected picture, and the other its plain one.
    const bool first = s.direction == lighting::kDirectionFirst;
    l.firstDirection->SetPicture(host_.skin->Bitmap(first ? pictures.firstSelected : pictures.first));
    l.secondDirection->SetPicture(host_.skin->Bitmap(first ? pictures.second : pictures.secondSelected));
}

void LightingPanel::ShowColourfulSwitches()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const ui::SkinPicture& picture = host_.skin->Bitmap(host_.editor->State().colourful ? "sjsdown.bmp" : "sjsup.bmp");
    l.hx.colourfulSwitch->SetPicture(picture);
    l.fy.colourfulSwitch->SetPicture(picture);
}

void LightingPanel::ShowFixedColours()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    for (std::size_t k = 0; k < l.fixedColours.size(); ++k) {
        // Example: fixedColour 2 gives the third stem its "ok" picture and the plain picture to
        // the rest.
        const bool chosen = static_cast<int>(k) == host_.editor->State().fixedColour;
        l.fixedColours[k]->SetPicture(
            host_.skin->Bitmap(std::string(kFixedColourPictures[k]) + (chosen ? "ok.bmp" : ".bmp")));
    }
}

void LightingPanel::ShowPerKeyTools()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingEditor& editor = *host_.editor;
    l.paintColour->SetColour(editor.State().paintColour);
    l.baseColour->SetColour(editor.State().baseColour);
    const bool paint = editor.CurrentBrush() == lighting::Brush::Paint;
    l.paintBrush->SetPicture(host_.skin->Bitmap(paint ? "user1down.bmp" : "user1up.bmp"));
    l.baseBrush->SetPicture(host_.skin->Bitmap(paint ? "user2up.bmp" : "user2down.bmp"));
    const QSignalBlocker quiet(l.userLayouts);
    // The index is set only when the list has that entry; an empty list, as FillLayouts leaves it
    // off a profile, stays as it is.
    if (l.userLayouts->count() > editor.SelectedLayout())
        l.userLayouts->setCurrentIndex(editor.SelectedLayout());
}

void LightingPanel::ShowKeyColours()
{
    // Per-key colours are drawn only in the per-key effect on an open, unsuspended panel.
    if (!TakesKeyClicks() || host_.editor->State().mode != lighting::kPerKeyMode)
        return;
    lighting::PreviewFrame frame;
    frame.perKey = true;
    ShowFrame(frame);
}

void LightingPanel::ShowFrame(const lighting::PreviewFrame& frame)
{
    if (suspended_)
        return;  // the frames are the key tester's
    const lighting::LightingEditor& editor = *host_.editor;
    // A negative profile number is taken as 0.
    DrawPreviewFrame(buttons_, frame, editor.Colours(), static_cast<std::size_t>(std::max(0, editor.Profile())));
}

void LightingPanel::ClearFrames()
{
    // A default frame: no preview colours on any key.
    ShowFrame(lighting::PreviewFrame{});
}

void LightingPanel::FillLists()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const lighting::LightingEditor& editor = *host_.editor;
    // Effect and ambient names come from the current language's file.
    const std::string language = model::LanguageFilePath(host_.texts->Folder(), host_.texts->LanguageId());
    const QSignalBlocker b1(l.effects), b2(l.ambient);
    l.effects->clear();
    // List position k holds Modes().ModeAt(k), the same mapping OnEffectChosen uses to turn a
    // position back into a mode.
    for (int position = 0; position < editor.Modes().Count(); ++position)
        l.effects->addItem(QString::fromStdString(lighting::EffectName(language, editor.Modes().ModeAt(position))));
    l.effects->setCurrentIndex(editor.Modes().PositionOf(editor.State().mode));
    l.ambient->clear();
    // Two ambient choices, numbered 1 and 2.
    for (int k = 1; k <= 2; ++k)
        l.ambient->addItem(QString::fromStdString(lighting::AmbientName(language, k)));
    l.ambient->setCurrentIndex(editor.State().ambientChoice - 1);
}

void LightingPanel::FillLayouts()
{
    const ui::LightingPanelControls& l = host_.skin->Lighting();
    const QSignalBlocker quiet(l.userLayouts);
    l.userLayouts->clear();
    // The list stays empty when the keyboard offers no per-key effect or the profile is the
    // default.
    if (!host_.editor->Modes().Offers(lighting::kPerKeyMode) || !host_.editor->OnProfile())
        return;
    for (const std::string& name : host_.editor->LayoutNames(host_.texts->Text("IDS_KEYBOARD_FUNC_LAYOUT")))
        l.userLayouts->addItem(QString::fromStdString(name));
}

void LightingPanel::StartPreview(int periodMs)
{
    // Nothing starts unless the keys take clicks, which rules out a closed panel, the default
    // profile and suspension.
    if (!TakesKeyClicks())
        return;
    previewTimer_.start(periodMs);
}

void LightingPanel::StopPreview()
{
    previewTimer_.stop();
    if (previewLayer_)
        previewLayer_->Cover(false);
}

void LightingPanel::Tick()
{
    // Checked again at each tick, since the panel can close or be suspended while the timer runs.
    if (suspended_ || !host_.editor->OnProfile() || !host_.editor->PanelOpen()) {
        StopPreview();
        ClearFrames();
        return;
    }
    // After a start with kPreviewFirstPeriodMs, the first tick moves the timer to the normal
    // period.
    if (previewTimer_.interval() != kPreviewPeriodMs)
        previewTimer_.setInterval(kPreviewPeriodMs);
    // Covered at each tick, so that the layer follows the keys should the picture change.
    if (previewLayer_)
        previewLayer_->Cover(true);
    ShowFrame(preview_.Tick(host_.editor->State()));
}

}  // namespace tavrin::app
