/*
 * Supplies one Qt style sheet for the plain widgets of a dark panel. Lists, drop-downs, menus and
 * fields share one dark ground and light text, and labels and check boxes draw on a transparent
 * ground.
 */
#include "ui/dark_controls.h"

namespace tavrin::ui {

QString DarkControlsStyle()
{
    // The selection colour rgb(20, 118, 130) is shared by lists, drop-down items and menus, and
    // checked indicators use rgb(32, 178, 190), the colour of the focus ring. Disabled fields and
    // menu items turn grey. An indicator is 12 px wide with a 2 px border, so 16 px across, which
    // makes the radio button's 8 px radius a full circle, while the check box keeps a 3 px rounded
    // square.
    return QStringLiteral(
        "QTreeWidget { background: rgb(28, 31, 37); color: rgb(232, 235, 240); border: 1px solid rgb(44, 49, 58);"
        " selection-background-color: rgb(20, 118, 130); }"
        "QHeaderView::section { background: rgb(20, 22, 27); color: rgb(150, 158, 170); border: none;"
        " border-bottom: 1px solid rgb(44, 49, 58); padding: 3px; }"
        "QComboBox, QLineEdit { background: rgb(28, 31, 37); color: rgb(232, 235, 240);"
        " border: 1px solid rgb(56, 62, 74); border-radius: 3px; padding: 2px 6px; }"
        "QComboBox:disabled, QLineEdit:disabled { color: rgb(110, 116, 126); }"
        "QComboBox QAbstractItemView { background: rgb(28, 31, 37); color: rgb(232, 235, 240);"
        " selection-background-color: rgb(20, 118, 130); }"
        "QMenu { background: rgb(28, 31, 37); color: rgb(232, 235, 240); border: 1px solid rgb(56, 62, 74); }"
        "QMenu::item { padding: 4px 18px; }"
        "QMenu::item:selected { background: rgb(20, 118, 130); }"
        "QMenu::item:disabled { color: rgb(110, 116, 126); }"
        "QLabel, QCheckBox, QRadioButton { color: rgb(228, 228, 228); background: transparent; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px;"
        " border: 2px solid rgb(120, 128, 140); background: rgb(28, 31, 37); }"
        "QRadioButton::indicator { border-radius: 8px; }"
        "QCheckBox::indicator { border-radius: 3px; }"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: rgb(32, 178, 190);"
        " border-color: rgb(32, 178, 190); }");
}

}  // namespace tavrin::ui
