/*
 * Builds the key assignment editor window of the skin: one layout holding every page's buttons and
 * controls, and the pictures that show each page. CompositeLayout gives the same rectangles for
 * every page; only which tab is active depends on the page. WriteCompositeSkin renders a shared
 * background with no tab active and without the buttons that belong to a single page. It then
 * renders each page set's state pictures showing only that page's buttons, and finally the rounded
 * mask and a layout file naming the shared picture. It stops at the first file that cannot be
 * written, leaving the files already saved and `error` set by the folder.
 */
#include "composite_window.h"

#include "layout_file.h"
#include "skin_painter.h"
#include "window_pictures.h"

namespace tavrin::skin {
namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 456;
constexpr int kCornerRadius = 12;
constexpr int kTitleHeight = 48;
// The card spans x 16 to 544 and y 108 to 400: under the tab row (y 60 to 94) and the mask strip
// at y 100, and above OK and Cancel at y 412.
const QRect kCard(16, 108, kWidth - 32, 292);

bool IsMacroPageButton(const ImageButton& button)
{
    // A prefix test, so every FUNC_MACRO_ button from ADD to CLEAR counts; only buttons are passed
    // here, never the controls of the same prefix.
    return button.key.startsWith("FUNC_MACRO");
}

bool IsKeyPageButton(const ImageButton& button)
{
    return button.key == "CONTROL_OSK";
}

// Buttons that only one page shows; the shared background leaves their place empty, and only
// that page's pictures draw them.
bool IsPageButton(const ImageButton& button)
{
    return IsMacroPageButton(button) || IsKeyPageButton(button);
}

// MacroOnly shows the macro buttons just as Macro does, and no other page shows them; CONTROL_OSK
// appears on the Key page alone, and any button outside these two groups is on every page.
bool ShownOnPage(const ImageButton& button, CompositePage page)
{
    if (IsMacroPageButton(button))
        return page == CompositePage::Macro || page == CompositePage::MacroOnly;
    if (IsKeyPageButton(button))
        return page == CompositePage::Key;
    return true;
}

void DrawCompositeBackground(QPainter& painter)
{
    const QSize size(kWidth, kHeight);
    DrawWindowBase(painter, size, kCornerRadius);
    DrawTitleBar(painter, size, kTitleHeight, {}, kCornerRadius);
    DrawCard(painter, kCard, colours::kPanel, colours::kPanelEdge, 10);
}

struct SetPicture {
    const char* name;
    State state;
};

struct PictureSet {
    CompositePage page;
    const char* prefix;
    bool hasDisable;
};

}  // namespace

WindowLayout CompositeLayout(CompositePage page)
{
    WindowLayout layout;
    layout.size = QSize(kWidth, kHeight);
    auto& b = layout.buttons;
    b.push_back(Button("CONTROL_KEY", {16, 12, 28, 24}, Face::Decoration, {}, Icon::Keyboard));
    // The title bar stays free of words; the program may set a title in the window's language here.
    b.push_back(Button("CONTROL_TITLE", {52, 10, 300, 28}, Face::Blank));
    b.push_back(Button("CONTROL_CLOSE", {kWidth - 46, 10, 32, 28}, Face::CloseButton, {}, Icon::Close));

    // The tabs are 104 wide at a step of 108, so they start at x 16, 124, 232 and 340 with 4-pixel
    // gaps, the last ending at 444 before CONTROL_CLEAR at 452.
    const std::pair<const char*, CompositePage> tabs[]
        = {{"CONTROL_SING", CompositePage::Key}, {"CONTROL_MACRO", CompositePage::Macro},
            {"CONTROL_MEDIA", CompositePage::Media}, {"CONTROL_FUNCTION", CompositePage::Function}};
    for (int i = 0; i < 4; ++i) {
        ImageButton tab = Button(tabs[i].first, {16 + i * 108, 60, 104, 34}, Face::TabButton);
        // MacroOnly has no tab of its own, so it lights the Macro tab: for page MacroOnly,
        // CONTROL_MACRO is active and the other three tabs are not.
        tab.active
            = tabs[i].second == page || (page == CompositePage::MacroOnly && tabs[i].second == CompositePage::Macro);
        b.push_back(tab);
    }
    b.push_back(Button("CONTROL_CLEAR", {452, 60, 92, 34}, Face::TextButton));
    b.push_back(Button("CONTROL_MASK", {16, 100, kWidth - 32, 3}, Face::Decoration));

    // The controls of all pages go into one list and overlap: the single-key prompt,
    // MARCO_NAME_SETTING, the media prompt and the function prompt all start at (30, 140), and
    // both selects at (30, 186).
    auto& c = layout.controls;
    c.push_back({"KEY_SETTING", {30, 116, 500, 20}});
    // Single key.
    c.push_back({"TISHI_SINGLE_STATIC", {30, 140, 500, 36}});
    c.push_back({"FUNC_KEY_RADIO_KB", {30, 188, 20, 20}});
    c.push_back({"FUNC_KEY_STATIC_KB", {54, 188, 220, 20}});
    c.push_back({"FUNC_KEY_INPUT", {54, 214, 240, 30}});
    // A button, not a control, though it sits among the key page's controls; IsKeyPageButton keeps
    // it off every page but Key.
    b.push_back(Button("CONTROL_OSK", {302, 214, 40, 30}, Face::LegendButton, {}, Icon::Keyboard));
    c.push_back({"FUNC_KEY_RADIO_MOU", {30, 262, 20, 20}});
    c.push_back({"FUNC_KEY_STATIC_MOU", {54, 262, 220, 20}});
    c.push_back({"FUNC_KEY_COMBO_MOU", {54, 288, 240, 30}});
    // Macro.
    c.push_back({"MARCO_NAME_SETTING", {30, 140, 220, 20}});
    c.push_back({"FUNC_MACRO_LIST", {30, 162, 232, 28}});
    b.push_back(Button("FUNC_MACRO_ADD", {268, 162, 32, 28}, Face::LegendButton, {}, Icon::Plus));
    b.push_back(Button("FUNC_MACRO_DELETE", {304, 162, 32, 28}, Face::LegendButton, {}, Icon::Trash));
    // Undo and Redo of the macro's edits, at the right end of the list's row, over the right column.
    b.push_back(Button("FUNC_MACRO_UNDO", {464, 162, 32, 28}, Face::LegendButton, {}, Icon::Undo));
    b.push_back(Button("FUNC_MACRO_REDO", {500, 162, 32, 28}, Face::LegendButton, {}, Icon::Redo));
    c.push_back({"FUNC_MACRO_LIST2", {30, 198, 232, 194}});
    b.push_back(Button("FUNC_MACRO_RECORD", {276, 198, 124, 30}, Face::PrimaryButton));
    c.push_back({"FUNC_SELECT_COMBO_MOU", {406, 198, 126, 30}});
    // The four move buttons stack at y 236, 268, 300 and 332, 28 high with 4-pixel gaps; DELETE2
    // and CLEAR beside them line up with the first two.
    const char* moves[] = {"FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM"};
    for (int i = 0; i < 4; ++i)
        b.push_back(Button(moves[i], {276, 236 + i * 32, 124, 28}, Face::TextButton));
    b.push_back(Button("FUNC_MACRO_DELETE2", {406, 236, 126, 28}, Face::TextButton));
    b.push_back(Button("FUNC_MACRO_CLEAR", {406, 268, 126, 28}, Face::TextButton));
    c.push_back({"FUNC_MACRO_RECORD_DELAY", {406, 304, 18, 18}});
    c.push_back({"FUNC_MACRO_RECORD_DELAY2", {428, 302, 104, 22}});
    c.push_back({"FUNC_MACRO_CYCLES_PROMPT", {406, 336, 78, 22}});
    c.push_back({"FUNC_MACRO_CYCLES", {488, 334, 44, 26}});
    // Media and function keys.
    c.push_back({"MEDIA_SETTING_TISHI", {30, 140, 500, 36}});
    c.push_back({"FUNC_MEDIA_SELECT", {30, 186, 280, 30}});
    c.push_back({"FUNCTION_KEY_SETTING_TISHI", {30, 140, 500, 36}});
    c.push_back({"FUNC_FUNCTION_SELECT", {30, 186, 280, 30}});
    // Beside OK and Cancel, on G keys only: who performs them.
    c.push_back({"GKEY_NOTE", {24, 404, 308, 48}});

    // OK spans x 340 to 436 and Cancel 444 to 544, leaving the same 16-pixel right margin as the
    // card.
    b.push_back(Button("CONTROL_OK", {kWidth - 220, 412, 96, 32}, Face::PrimaryButton));
    b.push_back(Button("CONTROL_CANCEL", {kWidth - 116, 412, 100, 32}, Face::TextButton));
    return layout;
}

bool WriteCompositeSkin(const SkinFolder& folder, QString& error)
{
    const auto background = [](QPainter& painter) { DrawCompositeBackground(painter); };
    // The Key page's layout serves only as a base: clearing every active flag makes the shared
    // picture show no tab chosen, and this same cleared layout is what the layout file describes.
    WindowLayout shared = CompositeLayout(CompositePage::Key);
    for (ImageButton& button : shared.buttons)
        button.active = false;
    // This filter drops CONTROL_OSK and every FUNC_MACRO_ button from composite_bg.jpg.
    const auto common = [](const ImageButton& button) { return !IsPageButton(button); };
    const auto sharedPicture
        = [&](int scale) { return RenderWindow(shared, background, State::Normal, common, scale); };
    if (!folder.saveJpegs(sharedPicture, "composite_bg.jpg", error))
        return false;

    // Only the two macro sets get a disable picture: 3 + 4 + 4 + 3 + 3 = 17 names such as
    // macro_disable.jpg, each saved at every scale of kPictureScales.
    const PictureSet sets[] = {{CompositePage::Key, "key", false}, {CompositePage::Macro, "macro", true},
        {CompositePage::MacroOnly, "macro2", true}, {CompositePage::Media, "media", false},
        {CompositePage::Function, "function", false}};
    const SetPicture states[]
        = {{"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}, {"disable", State::Disable}};
    for (const PictureSet& set : sets) {
        const WindowLayout layout = CompositeLayout(set.page);
        for (const SetPicture& picture : states) {
            if (picture.state == State::Disable && !set.hasDisable)
                continue;
            const QString name = QString("%1_%2.jpg").arg(set.prefix, picture.name);
            // Capturing `set`, `layout` and `picture` by reference is enough because saveJpegs
            // calls the drawing for each scale before the loop moves on.
            const auto onPage = [&set](const ImageButton& button) { return ShownOnPage(button, set.page); };
            const auto drawing
                = [&](int scale) { return RenderWindow(layout, background, picture.state, onPage, scale); };
            if (!folder.saveJpegs(drawing, name, error))
                return false;
        }
    }
    // The mask uses the same 560 by 456 size and 12-pixel corner radius that DrawWindowBase gets
    // in the background.
    if (!folder.saveBitmap(RoundedMask(QSize(kWidth, kHeight), kCornerRadius), "composite_mask.bmp", error))
        return false;
    LayoutFile file;
    file.description = "Tavrin skin: the key assignment editor.";
    file.picture = "composite_bg.jpg";
    file.mask = "composite_mask.bmp";
    // A pointer to the local shared layout; LayoutFileText reads it before the function returns.
    file.layout = &shared;
    return folder.saveText(LayoutFileText(file), "Composite.ini", error);
}

}  // namespace tavrin::skin
