/*
 * Paints every part of the skin's pictures with QPainter: the window base, title bar, cards,
 * captions, icons and the face of each image button in each State. DrawImageButton is the entry
 * point for one button: it turns the colour-keys states into Normal for anything but keys, then
 * dispatches on Face to a private helper. Those helpers build on FillRounded, Vertical gradients
 * and DrawFittedText, and all text goes through SkinFont. Pen, brush, font and clip changes are
 * made between save and restore, so one painter can draw many buttons without state passing from
 * one to the next.
 */
#include "skin_painter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tavrin::skin {
namespace {

// Every SkinFont asks for this family; SkinFontAvailable checks whether the system actually
// matched it.
constexpr const char* kFamily = "DejaVu Sans";

// Used as a clip path by DrawTitleBar; the same radius on both axes gives circular corners.
QPainterPath Rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Fills a rounded rectangle and outlines it in edge. The rect shrinks by half the pen width on
// each side because Qt centres the stroke on the outline, so the stroke stays inside rect: with
// edgeWidth 1.5, a rect from 0 to 40 is stroked from 0.75 to 39.25. An edgeWidth of 0 draws no
// outline, and edge is then ignored.
void FillRounded(
    QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill, const QColor& edge, qreal edgeWidth = 1.0)
{
    painter.save();
    painter.setPen(edgeWidth > 0 ? QPen(edge, edgeWidth) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(
        rect.adjusted(edgeWidth / 2, edgeWidth / 2, -edgeWidth / 2, -edgeWidth / 2), radius, radius);
    painter.restore();
}

// Top-to-bottom ramp whose stops are in rect's coordinates, so the brush shows the full ramp only
// when it fills the same rect.
QLinearGradient Vertical(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// The largest size up to `pixelSize` at which every line of `text` fits `width`.
int FittingSize(const QString& text, qreal width, int pixelSize, bool bold)
{
    for (int size = pixelSize; size > 7; --size) {
        const QFontMetricsF metrics(SkinFont(size, bold));
        bool fits = true;
        for (const QString& line : text.split('\n'))
            fits = fits && metrics.horizontalAdvance(line) <= width;
        if (fits)
            return size;
    }
    return 7;
}

// Draws text at the size FittingSize picks for the rect's width; only the width is considered, and
// the height is left to the caller's rect.
void DrawFittedText(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour, int pixelSize,
    bool bold, Qt::Alignment alignment = Qt::AlignCenter)
{
    painter.save();
    painter.setFont(SkinFont(FittingSize(text, rect.width(), pixelSize, bold), bold));
    painter.setPen(colour);
    painter.drawText(rect, alignment, text);
    painter.restore();
}

// The paint of one keycap: skirt is the outer body, faceTop and faceBottom the ramp of the raised
// face, legend the text colour and rim the outline. A fully transparent rim tells DrawKeycap to
// use a thin dark edge instead.
struct KeyColours {
    QColor skirt, faceTop, faceBottom, legend, rim;
};

// Chooses by state first; only Normal looks at the face, giving macro keys an accent legend on a
// differently tinted body. In ColourKeyOn every colour except the legend comes from hue at
// different saturation and value, so each key glows in its own colour.
KeyColours KeycapColours(const ImageButton& key, State state, int hue)
{
    const bool macroKey = key.face == Face::GKeycap;
    switch (state) {
    case State::Over:
        return {QColor(34, 38, 45), QColor(78, 86, 98), QColor(62, 69, 80), Qt::white, colours::kAccent};
    case State::Down:
        return {QColor(16, 18, 22), QColor(34, 38, 44), QColor(30, 33, 39), colours::kAccent, colours::kAccentDeep};
    case State::Disable:
        // A key is never shown disabled: the program shows an assigned key with this picture, so
        // it stands out in the accent colour instead of fading like a disabled control.
        return {QColor(14, 44, 50), QColor(36, 104, 115), QColor(28, 84, 94), Qt::white, colours::kAccent};
    case State::ColourKeyOff:
        return {QColor(21, 23, 27), QColor(36, 39, 44), QColor(33, 36, 41), QColor(118, 125, 136), Qt::transparent};
    case State::ColourKeyOn:
        return {QColor::fromHsv(hue, 210, 96), QColor::fromHsv(hue, 150, 246), QColor::fromHsv(hue, 200, 196),
            QColor(18, 20, 24), QColor::fromHsv(hue, 120, 255)};
    case State::Normal:
        break;
    }
    if (macroKey)
        return {QColor(22, 30, 35), QColor(44, 58, 66), QColor(37, 49, 56), colours::kAccent, Qt::transparent};
    return {QColor(23, 25, 30), QColor(60, 65, 74), QColor(49, 53, 61), colours::kText, Qt::transparent};
}

// Writes the legend inside the face, inset 2 px at the sides and 1 px at the top and bottom. With
// shadow set, each text is first drawn 1 px lower in translucent black.
void DrawLegend(QPainter& painter, const QRectF& face, const ImageButton& key, const QColor& colour, bool shadow)
{
    const QRectF area = face.adjusted(2, 1, -2, -1);
    auto draw = [&](const QRectF& rect, const QString& text, int pixelSize, bool bold) {
        if (shadow)
            DrawFittedText(painter, rect.translated(0, 1), text, QColor(0, 0, 0, 150), pixelSize, bold);
        DrawFittedText(painter, rect, text, colour, pixelSize, bold);
    };
    // A key with a shifted symbol splits the face into halves: upper at 11 px regular on top and
    // the legend at 12 px bold below. The halves overlap by 2 px, which pulls the two lines
    // together.
    if (!key.upper.isEmpty()) {
        const qreal half = area.height() / 2;
        draw(QRectF(area.left(), area.top() + 1, area.width(), half), key.upper, 11, false);
        draw(QRectF(area.left(), area.top() + half - 1, area.width(), half), key.legend, 12, true);
        return;
    }
    // Otherwise the size follows the legend's shape: one character at 15 px bold, a two-line
    // legend at 10 px regular, anything else at 12 px bold. FittingSize can still shrink each of
    // these.
    const bool single = key.legend.size() == 1;
    const bool twoLines = key.legend.contains('\n');
    draw(area, key.legend, single ? 15 : (twoLines ? 10 : 12), single || !twoLines);
}

// A round light of the given radius. When lit, a halo three times the radius fades from the colour
// at alpha 110 to clear, and the light itself is the colour a little lighter. Unlit, it is a fixed
// dark grey with no halo.
void DrawLed(QPainter& painter, const QPointF& centre, qreal radius, bool lit, const QColor& colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    if (lit) {
        QRadialGradient glow(centre, radius * 3);
        QColor halo = colour;
        halo.setAlpha(110);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius * 3, radius * 3);
        painter.setBrush(colour.lighter(115));
    } else {
        painter.setBrush(QColor(52, 57, 65));
    }
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// Flat faces that share one scheme: fill and edge by state.
void DrawFlatButton(QPainter& painter, const QRectF& rect, State state, bool chosenInDisable)
{
    // Normal and any state not listed keep these defaults. In Disable, chosenInDisable swaps the
    // dull disabled face for the bright chosen one, which is how a segment button's disable
    // picture marks it as selected.
    QColor fillTop(44, 49, 57), fillBottom(38, 42, 50), edge(62, 68, 78);
    switch (state) {
    case State::Over:
        fillTop = QColor(56, 63, 74);
        fillBottom = QColor(48, 54, 64);
        edge = colours::kAccent;
        break;
    case State::Down:
        fillTop = QColor(22, 30, 36);
        fillBottom = QColor(26, 36, 42);
        edge = colours::kAccentDeep;
        break;
    case State::Disable:
        if (chosenInDisable) {
            fillTop = QColor(34, 170, 186);
            fillBottom = QColor(22, 128, 141);
            edge = QColor(110, 226, 238);
        } else {
            fillTop = fillBottom = QColor(31, 33, 37);
            edge = QColor(42, 45, 50);
        }
        break;
    default:
        break;
    }
    // Corner radius 6 and a 1 px edge, shared by text, legend and segment buttons and by inactive
    // tabs.
    FillRounded(painter, rect, 6, Vertical(rect, fillTop, fillBottom), edge);
}

// The text or icon colour that matches DrawFlatButton's face for the same state and chosen flag,
// so a legend stays readable on the bright chosen disable face.
QColor LegendColour(State state, bool chosenInDisable)
{
    switch (state) {
    case State::Over:
        return Qt::white;
    case State::Down:
        return colours::kAccent;
    case State::Disable:
        return chosenInDisable ? Qt::white : colours::kTextFaint;
    default:
        return colours::kText;
    }
}

// The accent-filled button. Its disabled picture is the same dull face as a disabled flat button,
// so a disabled primary action does not stand out.
void DrawPrimary(QPainter& painter, const QRectF& rect, State state)
{
    if (state == State::Disable) {
        DrawFlatButton(painter, rect, state, false);
        return;
    }
    QColor top(28, 150, 165), bottom(19, 112, 124), edge = colours::kAccent;
    if (state == State::Over) {
        top = QColor(40, 176, 192);
        bottom = QColor(26, 138, 151);
        edge = QColor(140, 236, 245);
    } else if (state == State::Down) {
        top = QColor(14, 84, 94);
        bottom = QColor(16, 96, 106);
    }
    FillRounded(painter, rect, 6, Vertical(rect, top, bottom), edge);
}

// Normal draws no background, only the icon; Over and Down add a rounded tile, red-toned when
// danger is set for the close button. The icon is centred and 56% of the shorter side: a 32x24
// rect gives a 13.44 px square.
void DrawIconButton(QPainter& painter, const QRectF& rect, Icon icon, State state, bool danger)
{
    QColor iconColour = colours::kTextDim;
    if (state == State::Over) {
        FillRounded(painter, rect, 6, danger ? colours::kDanger : QColor(46, 52, 62), Qt::transparent, 0);
        iconColour = Qt::white;
    } else if (state == State::Down) {
        FillRounded(painter, rect, 6, danger ? colours::kDanger.darker(140) : QColor(28, 32, 38), Qt::transparent, 0);
        iconColour = danger ? Qt::white : colours::kAccent;
    } else if (state == State::Disable) {
        iconColour = colours::kTextFaint;
    }
    const qreal side = std::min(rect.width(), rect.height()) * 0.56;
    DrawIcon(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), icon, iconColour);
}

// Disable ignores active and draws a dull tab. Otherwise the active tab keeps its accent fill in
// every state, with the top lightened on Over, while inactive tabs follow the flat button scheme.
void DrawTab(QPainter& painter, const QRectF& rect, bool active, State state)
{
    if (state == State::Disable) {
        FillRounded(painter, rect, 7, QColor(29, 31, 35), QColor(38, 41, 46));
        return;
    }
    if (active) {
        QColor top(34, 170, 186), bottom(21, 124, 137);
        if (state == State::Over)
            top = top.lighter(112);
        FillRounded(painter, rect, 7, Vertical(rect, top, bottom), QColor(110, 226, 238));
        return;
    }
    DrawFlatButton(painter, rect, state, false);
}

// The usual lock-light glyph: a padlock with the lock's symbol beside it.
void DrawLockGlyph(QPainter& painter, const QRectF& area, const QString& symbol, const QColor& colour)
{
    // The whole glyph (padlock, gap and symbol) is centred on area. The arrow has a fixed width of
    // 7 px, while a text symbol is measured in this font. For example, a symbol 9 px wide gives 8
    // + 3 + 9 = 20 px, so left is the centre minus 10, rounded to a whole pixel.
    const QFont font = SkinFont(11, true);
    const bool arrow = symbol == QString("↓");
    const qreal symbolWidth = arrow ? 7 : QFontMetricsF(font).horizontalAdvance(symbol);
    const qreal lockWidth = 8, gap = 3;
    const qreal left = std::round(area.center().x() - (lockWidth + gap + symbolWidth) / 2);
    const qreal middle = std::round(area.center().y());

    painter.save();
    // The shackle, then the body over its feet.
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The shackle rises 2 px from 1.75 px inside each side of the body and joins over a
    // half-ellipse 4.5 px wide; its sweep from 180 to 0 degrees passes over the top.
    shackle.moveTo(left + 1.75, middle - 1);
    shackle.lineTo(left + 1.75, middle - 3);
    shackle.arcTo(QRectF(left + 1.75, middle - 5.5, lockWidth - 3.5, 5), 180, -180);
    shackle.lineTo(left + lockWidth - 1.75, middle - 1);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(left, middle - 1.5, lockWidth, 6.5), 1.2, 1.2);

    // The symbol starts after the padlock and the gap. The arrow is a 1.6 px shaft from 4.5 px
    // above the middle down to 3 px above the tip, then a filled triangle whose base is 4 px above
    // the tip, so the shaft ends inside the head.
    const qreal x = left + lockWidth + gap;
    if (arrow) {
        const qreal top = middle - 4.5, bottom = middle + 5, cx = x + symbolWidth / 2;
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(cx, top), QPointF(cx, bottom - 3));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(
            QPolygonF({QPointF(x, bottom - 4), QPointF(x + symbolWidth, bottom - 4), QPointF(cx, bottom)}));
    } else {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(x, middle - 8, symbolWidth + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, symbol);
    }
    painter.restore();
}

// The light sits 8 px below the top, centred, and the padlock glyph fills the rect below 14 px.
// The glyph uses the text colour when lit and the faint colour when not, so light and glyph change
// together.
void DrawLockLed(QPainter& painter, const QRectF& rect, const QString& symbol, bool lit)
{
    DrawLed(painter, QPointF(rect.center().x(), rect.top() + 8), 3.5, lit, colours::kAccent);
    DrawLockGlyph(painter, QRectF(rect.left(), rect.top() + 14, rect.width(), rect.height() - 14), symbol,
        lit ? colours::kText : colours::kTextFaint);
}

// The G-key bank: a "G" over the two bank numbers, each with its light below; the lit bank's
// number and light are in the accent colour.
void DrawBankIndicator(QPainter& painter, const QRectF& rect, bool secondBank)
{
    const QRectF tile = rect.adjusted(1, 1, -1, -1);
    FillRounded(painter, tile, 6, QColor(24, 27, 32), QColor(48, 53, 62));
    // "G" (12), gap, numbers (18), gap, lights (3), centred in the tile.
    const qreal top = std::round(tile.top() + (tile.height() - 41) / 2);
    DrawFittedText(painter, QRectF(tile.left(), top, tile.width(), 12), "G", colours::kTextDim, 10, true);
    // The tile's width, less 3 px on each side, is split into two equal cells: bank 1 on the left
    // and bank 2 on the right. lit is true for bank 1 when secondBank is false and for bank 2 when
    // it is true, so exactly one bank lights in any picture.
    const qreal half = (tile.width() - 6) / 2;
    for (int bank = 0; bank < 2; ++bank) {
        const bool lit = (bank == 1) == secondBank;
        const QRectF cell(tile.left() + 3 + bank * half, top + 16, half, 18);
        DrawFittedText(
            painter, cell, QString::number(bank + 1), lit ? colours::kAccent : colours::kTextFaint, 15, true);
        const QRectF light(cell.center().x() - 5, top + 38, 10, 2.5);
        painter.save();
        painter.setPen(Qt::NoPen);
        // A lit bank's bar gets a translucent halo 2 px wider all round, drawn first, with the bar
        // drawn over it.
        if (lit) {
            painter.setBrush(QColor(46, 200, 216, 70));
            painter.drawRoundedRect(light.adjusted(-2, -2, 2, 2), 2.5, 2.5);
        }
        painter.setBrush(lit ? colours::kAccent.lighter(115) : QColor(52, 57, 65));
        painter.drawRoundedRect(light, 1.25, 1.25);
        painter.restore();
    }
}

// The web link: a globe with an arrow leaving it, at the left of its place; the hover puts the
// pair on a soft tile.
void DrawLink(QPainter& painter, const QRectF& rect, State state)
{
    // Over uses the accent colour, Down and Disable share a lightened deep accent, and Normal uses
    // the dim text colour.
    QColor colour = colours::kTextDim;
    if (state == State::Over)
        colour = colours::kAccent;
    else if (state == State::Disable || state == State::Down)
        colour = colours::kAccentDeep.lighter(130);
    // The globe is 60% of the rect's height, rounded, and 8 px from the left edge; for a 30 px
    // rect that is 18 px. The arrow box is half that size, 4 px to its right and raised 1 px, so
    // the pair stays at the left whatever the width. The hover tile runs from the rect's left to 8
    // px past the arrow.
    const qreal side = std::round(rect.height() * 0.6);
    const QRectF globe(rect.left() + 8, std::round(rect.center().y() - side / 2), side, side);
    const QRectF arrow(globe.right() + 4, globe.top() - 1, side * 0.5, side * 0.5);
    if (state == State::Over)
        FillRounded(painter, QRectF(rect.left(), rect.top(), arrow.right() + 8 - rect.left(), rect.height()), 6,
            QColor(46, 52, 62), Qt::transparent, 0);
    DrawIcon(painter, globe, Icon::Globe, colour);
    painter.save();
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(arrow.bottomLeft(), arrow.topRight());
    painter.drawPolyline(QPolygonF({QPointF(arrow.left() + arrow.width() * 0.35, arrow.top()), arrow.topRight(),
        QPointF(arrow.right(), arrow.top() + arrow.height() * 0.65)}));
    painter.restore();
}

// With an icon, the icon is drawn 2 px inside rect in the accent colour. Without one, rect gets a
// horizontal strip that is clear at both ends and full accent in the middle.
void DrawDecoration(QPainter& painter, const QRectF& rect, const ImageButton& button)
{
    if (button.icon != Icon::None) {
        DrawIcon(painter, rect.adjusted(2, 2, -2, -2), button.icon, colours::kAccent);
    } else {
        QLinearGradient strip(rect.topLeft(), rect.topRight());
        strip.setColorAt(0, QColor(46, 200, 216, 0));
        strip.setColorAt(0.5, colours::kAccent);
        strip.setColorAt(1, QColor(46, 200, 216, 0));
        painter.fillRect(rect, strip);
    }
}

}  // namespace

// QFontInfo reports the family the font system actually matched, which is another one when DejaVu
// is not installed. The check looks for a substring and ignores case.
bool SkinFontAvailable()
{
    return QFontInfo(SkinFont(12)).family().contains("DejaVu", Qt::CaseInsensitive);
}

// Sizes are in pixels, so text in the pictures keeps its size whatever the screen's dots per inch.
QFont SkinFont(int pixelSize, bool bold)
{
    QFont font(kFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Fills the whole window, then draws a 1.5 px border inset by 0.75 so the stroke lies fully inside
// the picture. The corners outside the rounded border keep the window fill.
void DrawWindowBase(QPainter& painter, QSize size, int radius)
{
    const QRectF rect(0, 0, size.width(), size.height());
    painter.fillRect(rect, colours::kWindow);
    painter.save();
    painter.setPen(QPen(colours::kBorder, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

// Draws over the base from DrawWindowBase. The clip is the rounded rectangle inside its 1.5 px
// border, so the bar fills the top corners without covering the border. The bottom 2 px of the bar
// get a glow that fades in from clear, passes through the accent and a violet, and fades out
// again.
void DrawTitleBar(QPainter& painter, QSize size, int height, const QString& title, int cornerRadius, Icon titleIcon)
{
    painter.save();
    painter.setClipPath(Rounded(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), cornerRadius - 1.5));
    painter.fillRect(QRectF(0, 0, size.width(), height), colours::kTitleBar);
    QLinearGradient glow(0, 0, size.width(), 0);
    glow.setColorAt(0, QColor(46, 200, 216, 0));
    glow.setColorAt(0.3, colours::kAccent);
    glow.setColorAt(0.7, QColor(170, 90, 230));
    glow.setColorAt(1, QColor(170, 90, 230, 0));
    painter.fillRect(QRectF(0, height - 2, size.width(), 2), glow);
    painter.restore();

    // With neither a title nor an icon, no mark is drawn either.
    if (title.isEmpty() && titleIcon == Icon::None)
        return;
    // The mark: a small keycap in the accent colour.
    const qreal mark = height * 0.5;
    const QRectF markRect(18, (height - mark) / 2, mark, mark);
    FillRounded(
        painter, markRect, 5, Vertical(markRect, QColor(60, 220, 234), QColor(30, 130, 200)), Qt::transparent, 0);
    // A translucent white inset in the upper part of the mark: 4 px in at the sides, 3 px from the
    // top and 6 px from the bottom.
    FillRounded(painter, markRect.adjusted(4, 3, -4, -6), 3, QColor(255, 255, 255, 70), Qt::transparent, 0);

    // An icon replaces the title text, so when both are given the title is not drawn.
    if (titleIcon != Icon::None) {
        DrawIcon(painter, QRectF(markRect.right() + 12, markRect.top(), mark, mark), titleIcon, colours::kText);
        return;
    }
    painter.save();
    // The title size is two fifths of the bar's height and at least 12 px: a 40 px bar gives 16
    // px, and a 25 px bar gives 12 px. The text box starts 12 px after the mark and spans half the
    // window's width.
    QFont titleFont = SkinFont(std::max(12, height * 2 / 5), true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(titleFont);
    painter.setPen(colours::kText);
    painter.drawText(
        QRectF(markRect.right() + 12, 0, size.width() / 2.0, height), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

// Public wrapper over FillRounded with its default 1 px edge.
void DrawCard(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& edge, qreal radius)
{
    FillRounded(painter, rect, radius, fill, edge);
}

// Public wrapper over DrawFittedText: the text shrinks from pixelSize until it fits the rect's
// width.
void DrawCaption(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour, int pixelSize,
    bool bold, Qt::Alignment alignment)
{
    DrawFittedText(painter, rect, text, colour, pixelSize, bold, alignment);
}

// Points come from at, which maps fractions of the width and height into rect, so each icon scales
// with its rect. The stroke is a tenth of the width and at least 1.6 px: a 20 px icon gets 2 px
// lines. Icons are outlines unless a case sets a brush, as Profiles and Keyboard do.
void DrawIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& colour)
{
    painter.save();
    const qreal w = rect.width(), h = rect.height();
    const qreal stroke = std::max<qreal>(1.6, w / 10);
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    auto at = [&](qreal fx, qreal fy) { return QPointF(rect.left() + fx * w, rect.top() + fy * h); };
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Help:
        painter.drawEllipse(rect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        // The question mark is bold and 62% of the height, centred inside the ring.
        painter.setFont(SkinFont(static_cast<int>(h * 0.62), true));
        painter.drawText(rect, Qt::AlignCenter, "?");
        break;
    case Icon::Menu:
        for (qreal fy : {0.22, 0.5, 0.78})
            painter.drawLine(at(0.12, fy), at(0.88, fy));
        break;
    case Icon::Minimise:
        painter.drawLine(at(0.15, 0.72), at(0.85, 0.72));
        break;
    case Icon::Close:
        painter.drawLine(at(0.18, 0.18), at(0.82, 0.82));
        painter.drawLine(at(0.82, 0.18), at(0.18, 0.82));
        break;
    case Icon::Profiles:
        // Two overlapping cards: the back one is outlined, then the front one is filled so it
        // hides the overlap.
        painter.drawRoundedRect(QRectF(at(0.28, 0.08), at(0.94, 0.62)), 2, 2);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(at(0.06, 0.36), at(0.72, 0.92)), 2, 2);
        break;
    case Icon::ChevronLeft:
        painter.drawPolyline(QPolygonF({at(0.66, 0.16), at(0.3, 0.5), at(0.66, 0.84)}));
        break;
    case Icon::ChevronRight:
        painter.drawPolyline(QPolygonF({at(0.34, 0.16), at(0.7, 0.5), at(0.34, 0.84)}));
        break;
    case Icon::Globe:
        // The globe uses a thinner line, 70% of the stroke and at least 1.2 px, for the rim, an
        // inner ellipse and the middle line.
        pen.setWidthF(std::max<qreal>(1.2, stroke * 0.7));
        painter.setPen(pen);
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
        painter.drawEllipse(QRectF(at(0.3, 0.04), at(0.7, 0.96)));
        painter.drawLine(at(0.06, 0.5), at(0.94, 0.5));
        break;
    case Icon::Plus:
        painter.drawLine(at(0.5, 0.15), at(0.5, 0.85));
        painter.drawLine(at(0.15, 0.5), at(0.85, 0.5));
        break;
    case Icon::Trash:
        painter.drawLine(at(0.12, 0.22), at(0.88, 0.22));
        painter.drawLine(at(0.38, 0.1), at(0.62, 0.1));
        painter.drawPolyline(QPolygonF({at(0.22, 0.3), at(0.28, 0.9), at(0.72, 0.9), at(0.78, 0.3)}));
        painter.drawLine(at(0.43, 0.4), at(0.45, 0.78));
        painter.drawLine(at(0.57, 0.4), at(0.55, 0.78));
        break;
    case Icon::Keyboard: {
        pen.setWidthF(std::max<qreal>(1.2, stroke * 0.7));
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(at(0.04, 0.2), at(0.96, 0.8)), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Key dots are 8% of the width and at least 1.5 px, in two rows of five starting 16%
        // across. The space bar spans 30% to 70% and is one dot high; dot / h turns that pixel
        // height back into the fraction at expects.
        const qreal dot = std::max<qreal>(1.5, w * 0.08);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 5; ++column)
                painter.drawRect(QRectF(at(0.16 + column * 0.155, 0.32 + row * 0.14), QSizeF(dot, dot)));
        painter.drawRect(QRectF(at(0.3, 0.62), at(0.7, 0.62 + dot / h)));
        break;
    }
    case Icon::Undo:
    case Icon::Redo: {
        // A hook: the head points back (Undo) or forward (Redo) along the top, the tail turns round
        // and comes back underneath.
        const bool forward = icon == Icon::Redo;
        // side mirrors x around the centre for Redo, so both icons share one path.
        const auto side = [&](qreal fx, qreal fy) { return at(forward ? 1 - fx : fx, fy); };
        QPainterPath hook;
        hook.moveTo(side(0.12, 0.36));
        hook.lineTo(side(0.58, 0.36));
        hook.cubicTo(side(0.92, 0.36), side(0.92, 0.86), side(0.58, 0.86));
        hook.lineTo(side(0.34, 0.86));
        painter.drawPath(hook);
        painter.drawPolyline(QPolygonF({side(0.34, 0.14), side(0.12, 0.36), side(0.34, 0.58)}));
        break;
    }
    }
    painter.restore();
}

void DrawKeycap(QPainter& painter, const QRectF& rect, const ImageButton& key, State state, int hue)
{
    const KeyColours c = KeycapColours(key, state, hue);
    // The skirt is 1 px inside rect, which leaves room for the ColourKeyOn halo that fills rect
    // itself.
    const QRectF outer = rect.adjusted(1, 1, -1, -1);
    if (state == State::ColourKeyOn) {
        // A soft glow of the key's own colour around it.
        QColor halo = c.rim;
        halo.setAlpha(90);
        FillRounded(painter, rect, 7, halo, Qt::transparent, 0);
    }
    // A rim with any alpha is stroked at 1.5 px. A transparent rim, as in Normal and ColourKeyOff,
    // falls back to a 1 px near-black edge.
    FillRounded(painter, outer, 6, c.skirt, c.rim.alpha() ? c.rim : QColor(12, 13, 16), c.rim.alpha() ? 1.5 : 1.0);
    const bool pressed = state == State::Down;
    // The face is 3 px in at the sides. It sits 2 px below the skirt's top and 6 px above its
    // bottom, or 4 and 3 when pressed, so a pressed face drops and shows less skirt below. For a
    // 48 px outer height that is 40 px unpressed and 41 px pressed.
    const QRectF face = outer.adjusted(3, pressed ? 4 : 2, -3, pressed ? -3 : -6);
    FillRounded(painter, face, 4, Vertical(face, c.faceTop, c.faceBottom), Qt::transparent, 0);
    if (!pressed && state != State::ColourKeyOff) {
        // A thin highlight along the top edge of the face.
        painter.save();
        // A much brighter highlight on a lit colour key.
        painter.setPen(QPen(QColor(255, 255, 255, state == State::ColourKeyOn ? 110 : 30), 1));
        painter.drawLine(QPointF(face.left() + 4, face.top() + 0.5), QPointF(face.right() - 4, face.top() + 0.5));
        painter.restore();
    }
    DrawLegend(painter, face, key, c.legend, false);
}

void DrawImageButton(QPainter& painter, const ImageButton& button, State state, int windowWidth)
{
    const QRectF rect(button.rect);
    // Only keys have a colour-keys look; everything else shows its normal face there.
    const bool colourView = state == State::ColourKeyOff || state == State::ColourKeyOn;
    if (colourView && button.face != Face::Keycap && button.face != Face::GKeycap)
        state = State::Normal;
    switch (button.face) {
    case Face::Keycap:
    case Face::GKeycap: {
        // Each key's hue follows its centre across the window, as x * 300 / width in integer
        // arithmetic: a centre at 200 in an 800-wide window gives 75. Centres inside the window
        // stay within 0 to 300, and a zero width gives 180.
        const int hue = windowWidth > 0 ? (button.rect.center().x() * 300 / windowWidth) % 360 : 180;
        DrawKeycap(painter, rect, button, state, hue);
        break;
    }
    case Face::BankIndicator:
        // The bank and lock lights use the Over picture as their lit state; every other state
        // shows them as in Normal.
        DrawBankIndicator(painter, rect, state == State::Over);
        break;
    case Face::LockLed:
        DrawLockLed(painter, rect, button.legend, state == State::Over);
        break;
    case Face::TextButton:
        DrawFlatButton(painter, rect, state, false);
        break;
    case Face::PrimaryButton:
        DrawPrimary(painter, rect, state);
        // An icon takes precedence over the legend. Either one is white, or faint in the disabled
        // picture, and the legend is inset 4 px at the sides and fitted down from 13 px bold.
        if (button.icon != Icon::None) {
            const qreal side = rect.height() * 0.5;
            DrawIcon(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                button.icon, state == State::Disable ? colours::kTextFaint : QColor(Qt::white));
        } else if (!button.legend.isEmpty())
            DrawFittedText(painter, rect.adjusted(4, 0, -4, 0), button.legend,
                state == State::Disable ? colours::kTextFaint : QColor(Qt::white), 13, true);
        break;
    case Face::LegendButton:
    case Face::SegmentButton: {
        // SegmentButton passes chosen, so its disable picture is the bright chosen face, while
        // LegendButton's disable picture stays dull.
        const bool chosen = button.face == Face::SegmentButton;
        DrawFlatButton(painter, rect, state, chosen);
        if (button.icon != Icon::None) {
            const qreal side = rect.height() * 0.5;
            DrawIcon(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                button.icon, LegendColour(state, chosen));
        } else if (!button.legend.isEmpty()) {
            DrawFittedText(painter, rect.adjusted(4, 0, -4, 0), button.legend, LegendColour(state, chosen), 13, true);
        }
        break;
    }
    case Face::IconButton:
    case Face::CloseButton:
        DrawIconButton(painter, rect, button.icon, state, button.face == Face::CloseButton);
        break;
    case Face::TabButton:
        DrawTab(painter, rect, button.active, state);
        break;
    case Face::LinkButton:
        DrawLink(painter, rect, state);
        break;
    case Face::Decoration:
        DrawDecoration(painter, rect, button);
        break;
    // Blank adds nothing over the background.
    case Face::Blank:
        break;
    }
}

}  // namespace tavrin::skin
