// The dialogs the main window opens with a list in a card, buttons under it and Apply, OK and
// Cancel at the bottom: their pictures, mask and layout file, drawn alike.
#pragma once

#include <QRectF>
#include <QString>

#include "image_files.h"
#include "skin_layout.h"
#include "skin_painter.h"

namespace tavrin::skin {

struct DialogSkin {
    WindowLayout layout;
    Icon titleIcon = Icon::None;
    QRectF card;     // the panel behind the list and its controls
    double divider;  // the line above the bottom buttons
    QString prefix;  // "Profile": Profile_normal.jpg, Profile_over.jpg, Profile_down.jpg
    QString mask;    // "profile_mask.bmp"
    QString file;    // "Profile.ini"
    QString description;
};

bool WriteDialogSkin(const SkinFolder& folder, const DialogSkin& skin, QString& error);

}  // namespace tavrin::skin
