/*
 * Lays the key tester over the lighting panel's area: four labels placed from the lighting
 * controls' geometry, the lighting title hidden, and an untested frame on every key the tester
 * sweeps. Each key or G press goes to the owned KeyTester, and Show draws its answer: the keys it
 * lit become checked and framed as tested, the last-press text changes when the answer says
 * something, and the count is rewritten. Relabel rereads the texts after a language change. The
 * destructor deletes the labels, shows the lighting title again and takes the frames off.
 */
#include "app/key_tester_panel.h"

#include "model/language_texts.h"
#include "ui/color_static.h"
#include "ui/main_window_skin.h"
#include "ui/png_button.h"

namespace tavrin::app {

namespace {

// Indices into labels_, in the same order as the places and heights arrays below.
enum Label { kTitle, kLast, kUntested, kHint };

constexpr const char* kTitleText = "IDS_MENU_KEY_TESTER";
constexpr const char* kWaitingText = "IDS_KEY_TESTER_WAITING";
constexpr const char* kUntestedText = "IDS_KEY_TESTER_UNTESTED";
constexpr const char* kHintText = "IDS_KEY_TESTER_HINT";
constexpr const char* kEndText = "IDS_KEY_TESTER_END";

}  // namespace

KeyTesterPanel::KeyTesterPanel(ui::MainWindowSkin& skin, model::LanguageTexts& texts)
    : skin_(skin)
    , texts_(texts)
{
    const ui::WindowButtons& b = skin.Buttons();
    const ui::LightingPanelControls& l = skin.Lighting();
    QWidget* window = b.lightingLabel->parentWidget();
    // Where the lighting panel's controls lie: under its title, from the effect list to the right
    // end of the report rates.
    const QRect below = l.effects->geometry();
    const QRect rates = l.reportRates.back()->geometry();
    const int left = below.left();
    // Spans from the effect list's left edge to the right edge of the last report-rate button.
    const int width = rates.right() - left;
    const int top = below.top();
    // The title takes the lighting title's own place; the last press is 34 high at the effects'
    // top, the count 24 high at top + 42, and the hint runs from top + 74 to 36 below the rates.
    // Example: with top 100 and the rates' bottom at 300, the hint is 300 + 36 - 174 = 162 high.
    const std::array<QRect, 4> places = {b.lightingLabel->geometry(), QRect(left, top, width, 34),
        QRect(left, top + 42, width, 24), QRect(left, top + 74, width, rates.bottom() + 36 - (top + 74))};
    // Character heights; the title keeps the lighting title's font.
    const std::array<int, 4> heights = {0, 22, 16, 14};
    for (std::size_t k = 0; k < labels_.size(); ++k) {
        auto* label = new ui::ColorStatic(window);
        label->setFont(b.lightingLabel->font());
        // A height of 0 leaves the copied lighting-title font as it is, which only the title gets.
        if (heights[k] > 0)
            label->SetFontHeight(heights[k]);
        label->SetTextColour(k == kTitle ? b.lightingLabel->TextColour() : l.brightnessLabel->TextColour());
        label->setGeometry(places[k]);
        label->setWordWrap(k == kHint || k == kLast);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Clicks pass through the labels to whatever lies under them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->show();
        labels_[k] = label;
    }
    labels_[kTitle]->setAlignment(b.lightingLabel->alignment());
    labels_[kTitle]->setObjectName("KeyTesterTitle");
    labels_[kLast]->setObjectName("KeyTesterLast");
    labels_[kUntested]->setObjectName("KeyTesterUntested");
    // The tester's title is laid in this label's geometry, so the two would overlap.
    b.lightingLabel->hide();
    for (const int id : profiles::KeyTester::Buttons())
        if (ui::CPngButton* button = skin.Keyboard().ButtonWithId(id)) {
            button->SetChecked(false);
            button->SetFrameOverLook(true);
            // Every tester key starts unchecked and framed as untested; Show turns the frame to
            // tested once a press lights the key.
            button->SetFrameColour(kUntestedFrame, 0, true);
        }
    Relabel();
}

KeyTesterPanel::~KeyTesterPanel()
{
    // A label already deleted with its window gives a null pointer here, and deleting null does
    // nothing.
    for (QPointer<ui::ColorStatic>& label : labels_)
        delete label.data();
    skin_.Buttons().lightingLabel->show();
    for (const int id : profiles::KeyTester::Buttons())
        if (ui::CPngButton* button = skin_.Keyboard().ButtonWithId(id)) {
            button->SetFrameColour(0, 0, false);
            button->SetFrameOverLook(false);
        }
}

void KeyTesterPanel::PressKey(model::KeyCode code, profiles::ProfileData& applied, int activeProfile)
{
    Show(tester_.PressKey(code, applied, activeProfile, texts_));
}

void KeyTesterPanel::PressGKey(device::GKeyPress press, profiles::ProfileData& applied, int activeProfile)
{
    Show(tester_.PressGKey(press, applied, activeProfile, texts_));
}

void KeyTesterPanel::Show(const profiles::KeyTesterPress& press)
{
    const ui::KeyboardButtons& keys = skin_.Keyboard();
    // Unchecks the keys the previous press lit, so only the latest press shows checked; their
    // tested frames stay.
    for (const int id : lit_)
        if (ui::CPngButton* button = keys.ButtonWithId(id))
            button->SetChecked(false);
    lit_ = press.lit;
    // Once set, Relabel no longer puts the waiting text over the last press.
    pressed_ = true;
    for (const int id : lit_)
        if (ui::CPngButton* button = keys.ButtonWithId(id)) {
            button->SetChecked(true);
            button->SetFrameColour(kTestedFrame, 0, true);
        }
    // An answer with nothing to say leaves the previous text in place.
    if (!press.said.empty())
        labels_[kLast]->setText(QString::fromStdString(press.said));
    ShowUntested();
}

void KeyTesterPanel::ShowUntested()
{
    const std::optional<std::string> count
        = model::FormatNumber(texts_.Text(kUntestedText), static_cast<unsigned>(tester_.Untested()));
    labels_[kUntested]->setText(QString::fromStdString(count.value_or(std::to_string(tester_.Untested()))));
}

void KeyTesterPanel::Relabel()
{
    labels_[kTitle]->setText(QString::fromStdString(texts_.Text(kTitleText)));
    labels_[kHint]->setText(QString::fromStdString(texts_.Text(kHintText) + " " + texts_.Text(kEndText)));
    if (!pressed_)
        labels_[kLast]->setText(QString::fromStdString(texts_.Text(kWaitingText)));
    ShowUntested();
}

QString KeyTesterPanel::LastText() const
{
    return labels_[kLast]->text();
}

QString KeyTesterPanel::UntestedText() const
{
    return labels_[kUntested]->text();
}

}  // namespace tavrin::app
