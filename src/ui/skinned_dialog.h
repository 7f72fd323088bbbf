// What the skinned dialogs that the main window opens over itself (the key editor, the profile
// dialog) have in common: pictures loaded once per run, the skin applied with the dark look of the
// plain controls, buttons and controls placed from the skin file's "BUTTONINFO" section, a count of
// the dialogs of a kind that are open, and help on F1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/base_dialog.h"
#include "ui/png_button.h"
#include "ui/skin_layout.h"
#include "ui/skin_picture.h"

namespace tavrin::ui {

// Pictures of a skin folder that a dialog loads the first time it opens and keeps for the run.
class SkinPictureSet {
public:
    // File names inside the skin folder.
    explicit SkinPictureSet(std::vector<std::string> names)
        : names_(std::move(names))
    {
    }

    // The pictures in the order of their names; nothing when one cannot be loaded (and the next
    // call tries again).
    const std::vector<SkinPicture>* Load(const std::string& skinFolder);
    // Only the pictures themselves stay for the run: their twice-size drawings go.
    void ReleaseDoubleSize();

private:
    std::vector<std::string> names_;
    std::optional<std::vector<SkinPicture>> pictures_;
};

class SkinnedDialog : public CBaseDialog {
    Q_OBJECT
public:
    // `openCount` counts the dialogs of this kind that are shown; `help` opens the help (none:
    // F1 does nothing).
    SkinnedDialog(
        QWidget* parent, std::string layoutFile, std::string skinFolder, int& openCount, std::function<void()> help);
    ~SkinnedDialog() override;

protected:
    // Applies the skin once the dialog's own pictures are there; without them (`what` names them)
    // or its screen pictures the program ends, and when a replaced ending returns this is false.
    bool ApplyDialogSkin(bool picturesLoaded, std::string_view what);

    // An image button at its place in the skin file, with its picture offset and the white text on
    // the blank face that the skin's buttons carry; `command` runs on a click.
    CPngButton* AddSkinButton(const char* key, std::function<void()> command);
    // The same with its face cut from the dialog's three state pictures (normal, hover, pressed)
    // and `text` written on it.
    CPngButton* AddSkinButton(const char* key, const std::vector<SkinPicture>& states, const std::string& text,
        std::function<void()> command);
    // A plain control moved and sized to its place in the skin file; named after its key.
    template<typename Widget> Widget* AddSkinControl(const char* key, Widget* widget)
    {
        widget->setObjectName(key);
        PlaceControl(*widget, key);
        return widget;
    }

    // The dialog's pictures kept for the run: closing lets their twice-size drawings go, so that
    // they take no memory while the program waits in the tray.
    void ReleaseDoubleSizeOnClose(SkinPictureSet& pictures) { keptPictures_ = &pictures; }

    // Whether F1 opens the help now.
    virtual bool HelpAvailable() const { return true; }

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void PlaceControl(QWidget& widget, const char* key) const;
    void Uncount();

    int* openCount_;
    std::function<void()> help_;
    bool counted_ = false;
    SkinPictureSet* keptPictures_ = nullptr;
};

}  // namespace tavrin::ui
