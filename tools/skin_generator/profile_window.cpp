/*
 * Lays out the 480×376 profile dialog: a program list, three list buttons and the footer's Apply,
 * OK and Cancel. WriteProfileSkin passes that layout to WriteDialogSkin with the card, divider,
 * title icon and file names, so the shared dialog code writes the pictures, the mask and
 * Profile.ini.
 */
#include "profile_window.h"

#include "dialog_window.h"

namespace tavrin::skin {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 376;

}  // namespace

WindowLayout ProfileLayout()
{
    WindowLayout layout;
    layout.size = QSize(kWidth, kHeight);
    layout.controls.push_back({"PROGRAM_LIST", {20, 60, kWidth - 40, 208}});
    auto& b = layout.buttons;
    // Blank faces: the program writes each button's text in the chosen language.
    b.push_back(Button("FUNC_ADD", {20, 280, 88, 30}, Face::TextButton));
    b.push_back(Button("FUNC_LOAD", {114, 280, 88, 30}, Face::TextButton));
    b.push_back(Button("FUNC_DELETE", {208, 280, 88, 30}, Face::TextButton));
    b.push_back(Button("CONTROL2_APPLY", {kWidth - 304, 332, 92, 32}, Face::TextButton));
    b.push_back(Button("CONTROL_OK", {kWidth - 206, 332, 92, 32}, Face::PrimaryButton));
    b.push_back(Button("CONTROL_CANCEL", {kWidth - 108, 332, 88, 32}, Face::TextButton));
    return layout;
}

bool WriteProfileSkin(const SkinFolder& folder, QString& error)
{
    DialogSkin skin;
    skin.layout = ProfileLayout();
    skin.titleIcon = Icon::Profiles;
    // The card surrounds PROGRAM_LIST by 4 pixels on each side. The divider at 320.5 lies between
    // the list's buttons, which end at 310, and the footer's at 332.
    skin.card = QRectF(16, 56, kWidth - 32, 216);
    skin.divider = 320.5;
    skin.prefix = "Profile";
    skin.mask = "profile_mask.bmp";
    skin.file = "Profile.ini";
    skin.description = "Tavrin skin: the profile dialog.";
    return WriteDialogSkin(folder, skin, error);
}

}  // namespace tavrin::skin
