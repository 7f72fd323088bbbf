/*
 * Writes one dialog's skin from a DialogSkin: normal, over and down pictures at every scale, a
 * rounded mask and the layout file, all with 12-pixel corners and a 44-pixel title bar. One
 * background lambda serves all three states; only the state passed to RenderWindow changes, and no
 * disable picture is made.
 */
#include "dialog_window.h"

#include "layout_file.h"
#include "window_pictures.h"

namespace tavrin::skin {
namespace {

constexpr int kCornerRadius = 12;
constexpr int kTitleHeight = 44;

}  // namespace

bool WriteDialogSkin(const SkinFolder& folder, const DialogSkin& skin, QString& error)
{
    const QSize size = skin.layout.size;
    const auto background = [&](QPainter& painter) {
        DrawWindowBase(painter, size, kCornerRadius);
        DrawTitleBar(painter, size, kTitleHeight, {}, kCornerRadius, skin.titleIcon);
        DrawCard(painter, skin.card, colours::kPanel, colours::kPanelEdge, 8);
        painter.setPen(QPen(QColor(34, 38, 45), 1));
        // A 1-pixel line across the window at height skin.divider, 16 pixels in from each side.
        painter.drawLine(QPointF(16, skin.divider), QPointF(size.width() - 16, skin.divider));
    };
    const std::pair<const char*, State> states[]
        = {{"_normal.jpg", State::Normal}, {"_over.jpg", State::Over}, {"_down.jpg", State::Down}};
    for (const auto& [suffix, state] : states) {
        const auto picture
            = [&, state = state](int scale) { return RenderWindow(skin.layout, background, state, {}, scale); };
        if (!folder.saveJpegs(picture, skin.prefix + suffix, error))
            return false;
    }
    if (!folder.saveBitmap(RoundedMask(size, kCornerRadius), skin.mask, error))
        return false;
    LayoutFile file;
    file.description = skin.description;
    file.picture = skin.prefix + "_normal.jpg";
    file.mask = skin.mask;
    file.layout = &skin.layout;
    return folder.saveText(LayoutFileText(file), skin.file, error);
}

}  // namespace tavrin::skin
