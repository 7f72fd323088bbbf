/*
 * Builds the shared part of the skinned dialogs. A picture set loads its files once and keeps
 * them. A dialog checks those pictures before it applies the skin and the dark style of the plain
 * controls. Its buttons and plain controls are placed from entries of the layout file's placement
 * section. Showing the dialog raises the caller's open count once, and closing it through done or
 * destroying it lowers the count once, with counted_ keeping the two in step; after closing, a
 * registered picture set drops its twice-size drawings.
 */
#include "ui/skinned_dialog.h"

#include <QKeyEvent>

#include "ui/dark_controls.h"
#include "ui/skin_failure.h"
#include "ui/skin_pictures.h"

namespace tavrin::ui {
namespace {

// The skin's button faces are blank: their text is drawn in the chosen language.
constexpr int kButtonTextPoints = 10;
constexpr const char* kButtonTextFace = "Arial";
constexpr std::uint32_t kButtonText = 0x00FFFFFF;
constexpr std::uint32_t kButtonTextHover = 0x0000D7FF;
constexpr std::uint32_t kButtonTextDisabled = 0x00808080;

}  // namespace

const std::vector<SkinPicture>* SkinPictureSet::Load(const std::string& skinFolder)
{
    // Once a load has succeeded, the cached vector is returned and skinFolder is not read again,
    // so a later call with another folder still gets the first folder's pictures.
    if (pictures_)
        return &*pictures_;
    std::vector<SkinPicture> loaded;
    loaded.reserve(names_.size());
    for (const std::string& name : names_) {
        SkinPicture picture = SkinPicture::Load(skinFolder + name);
        // One missing picture discards those already loaded and caches nothing, so the next call
        // loads every name again from the start.
        if (picture.IsNull())
            return nullptr;
        loaded.push_back(std::move(picture));
    }
    pictures_ = std::move(loaded);
    // The pointer stays valid as long as this set does, since pictures_ is only assigned here and
    // the early return guards it from then on.
    return &*pictures_;
}

void SkinPictureSet::ReleaseDoubleSize()
{
    // Before a successful Load there is nothing to release.
    if (pictures_)
        for (const SkinPicture& picture : *pictures_)
            picture.ReleaseDoubleSize();
}

SkinnedDialog::SkinnedDialog(
    QWidget* parent, std::string layoutFile, std::string skinFolder, int& openCount, std::function<void()> help)
    : CBaseDialog(parent, std::move(layoutFile), std::move(skinFolder))
    , openCount_(&openCount)
    , help_(std::move(help))
{
}

SkinnedDialog::~SkinnedDialog()
{
    // Lowers the count for a dialog destroyed while still counted without going through done;
    // after done this does nothing.
    Uncount();
}

bool SkinnedDialog::ApplyDialogSkin(bool picturesLoaded, std::string_view what)
{
    // The dialog's own pictures are checked before ApplySkin, so a missing set ends the program
    // with a message naming `what`; the false returns matter only when that ending returns.
    if (!picturesLoaded) {
        EndForMissingSkin(std::string(what) + " could not be loaded");
        return false;
    }
    if (!ApplySkin())
        return false;
    // The dark style sheet for the plain controls is set only once the skin has applied.
    setStyleSheet(DarkControlsStyle());
    return true;
}

CPngButton* SkinnedDialog::AddSkinButton(const char* key, std::function<void()> command)
{
    auto* button = new CPngButton(this);
    button->setObjectName(key);
    const Placement place
        = PlaceByRule(PlacingRule::ImageButton, ReadPlacementValue(LayoutFile(), kPlacementSection, key));
    button->setGeometry(place.x, place.y, place.width, place.height);
    button->SetPictureOffset(place.offsetX, place.offsetY, false);
    button->setEnabled(!place.disable);
    // The normal colour is passed twice, for the first and third text colours that SetTextStyle
    // takes.
    button->SetTextStyle(
        true, kButtonTextPoints, kButtonTextFace, kButtonText, kButtonTextHover, kButtonText, kButtonTextDisabled);
    // An empty command connects nothing, since calling an empty std::function on a click would
    // throw.
    if (command)
        connect(button, &QAbstractButton::clicked, this, std::move(command));
    return button;
}

CPngButton* SkinnedDialog::AddSkinButton(
    const char* key, const std::vector<SkinPicture>& states, const std::string& text, std::function<void()> command)
{
    enum State { kNormal, kOver, kDown };
    CPngButton* button = AddSkinButton(key, std::move(command));
    // The offset that the first overload set from the placement is read back, so the faces are cut
    // at that same place.
    const QPoint offset = button->PictureOffset();
    // states must hold at least three pictures; the normal and pressed pictures are each passed
    // twice, filling CPngButton's fourth and fifth face slots.
    button->SetSkin(
        offset.x(), offset.y(), states[kNormal], states[kOver], states[kDown], states[kNormal], states[kDown], false);
    button->setText(QString::fromStdString(text));
    return button;
}

void SkinnedDialog::PlaceControl(QWidget& widget, const char* key) const
{
    const Placement place = PlaceByRule(PlacingRule::Plain, ReadPlacementValue(LayoutFile(), kPlacementSection, key));
    widget.setGeometry(place.x, place.y, place.width, place.height);
}

void SkinnedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 is consumed here even with no help, or while HelpAvailable says no, so the base class
        // never sees it.
        if (help_ && HelpAvailable())
            help_();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

void SkinnedDialog::showEvent(QShowEvent* event)
{
    // A dialog that is hidden and shown again is counted once, not once per show.
    if (!counted_) {
        counted_ = true;
        ++*openCount_;
    }
    CBaseDialog::showEvent(event);
}

void SkinnedDialog::done(int result)
{
    // Lowering the count here, not only in the destructor, frees the kind as soon as the dialog
    // closes, even while the object lives on.
    Uncount();
    CBaseDialog::done(result);
    // Only a set registered through ReleaseDoubleSizeOnClose drops its drawings here.
    if (keptPictures_)
        keptPictures_->ReleaseDoubleSize();
}

void SkinnedDialog::Uncount()
{
    // Keeps the count from going down twice, once from done and again from the destructor.
    if (!counted_)
        return;
    counted_ = false;
    --*openCount_;
}

}  // namespace tavrin::ui
