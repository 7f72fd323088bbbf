/*
 * Lays out the 640×468 rules dialog: a rule list, a row of field, pattern and profile inputs,
 * editing buttons, a fallback choice, a status area and the footer's Apply, OK and Cancel.
 * WriteRulesSkin passes that layout to WriteDialogSkin with the card, divider, title icon and file
 * names, so the shared dialog code writes the pictures, the mask and Rules.ini.
 */
#include "rules_window.h"

#include "dialog_window.h"

namespace tavrin::skin {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 468;

}  // namespace

WindowLayout RulesLayout()
{
    WindowLayout layout;
    layout.size = QSize(kWidth, kHeight);
    auto& c = layout.controls;
    // A plain control placed in the title bar, 8 pixels down and right of the title icon's place.
    c.push_back({"CONTROL_TITLE", {88, 8, 360, 28}});
    c.push_back({"RULE_LIST", {20, 60, kWidth - 40, 160}});
    c.push_back({"RULE_FIELD", {20, 230, 150, 28}});
    c.push_back({"RULE_PATTERN", {176, 230, 300, 28}});
    c.push_back({"RULE_PROFILE", {482, 230, 138, 28}});
    c.push_back({"OTHERWISE_LABEL", {20, 308, 250, 24}});
    c.push_back({"RULE_OTHERWISE", {276, 306, 180, 28}});
    c.push_back({"RULES_STATUS", {20, 352, kWidth - 40, 56}});
    auto& b = layout.buttons;
    // Blank faces: the program writes each button's text in the chosen language.
    b.push_back(Button("FUNC_ADD", {20, 266, 92, 30}, Face::TextButton));
    b.push_back(Button("FUNC_REPLACE", {118, 266, 92, 30}, Face::TextButton));
    b.push_back(Button("FUNC_REMOVE", {216, 266, 92, 30}, Face::TextButton));
    b.push_back(Button("FUNC_UP", {314, 266, 80, 30}, Face::TextButton));
    b.push_back(Button("FUNC_DOWN", {400, 266, 80, 30}, Face::TextButton));
    b.push_back(Button("FUNC_PICK", {486, 266, 134, 30}, Face::TextButton));
    // FUNC_TEST sits under FUNC_PICK, on the otherwise row, at the same x and width.
    b.push_back(Button("FUNC_TEST", {486, 305, 134, 30}, Face::TextButton));
    b.push_back(Button("CONTROL2_APPLY", {kWidth - 304, 424, 92, 32}, Face::TextButton));
    b.push_back(Button("CONTROL_OK", {kWidth - 206, 424, 92, 32}, Face::PrimaryButton));
    b.push_back(Button("CONTROL_CANCEL", {kWidth - 108, 424, 88, 32}, Face::TextButton));
    return layout;
}

bool WriteRulesSkin(const SkinFolder& folder, QString& error)
{
    DialogSkin skin;
    skin.layout = RulesLayout();
    // Uses the same title icon as the profile dialog.
    skin.titleIcon = Icon::Profiles;
    // The card runs from 56 to 344, around the list, the input row at 230, the buttons at 266 and
    // the otherwise row ending at 336. RULES_STATUS at 352 lies outside it, and the divider at
    // 414.5 sits above the footer at 424.
    skin.card = QRectF(16, 56, kWidth - 32, 288);
    skin.divider = 414.5;
    skin.prefix = "Rules";
    skin.mask = "rules_mask.bmp";
    skin.file = "Rules.ini";
    skin.description = "Tavrin skin: the profile rules dialog.";
    return WriteDialogSkin(folder, skin, error);
}

}  // namespace tavrin::skin
