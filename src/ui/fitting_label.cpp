/*
 * Measures whether a label's text fits its contents rect and, when it does not, builds a shortened
 * copy. A one-line text is elided on the right, and a wrapping text is broken into whole-word
 * lines with the last one elided. FittingLabel uses the same test to decide both what it paints
 * and whether it shows the whole text as its tip.
 */
#include "ui/fitting_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace tavrin::ui {

bool TextFits(const QFontMetrics& metrics, const QString& text, const QRect& area, int flags)
{
    // Without wrapping the text is one line and must fit both its width and one line's height.
    if ((flags & Qt::TextWordWrap) == 0)
        return metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height();
    // A word wider than the box is cut however the lines break.
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > area.width())
            return false;
    // The height of 1 << 20 keeps the height from limiting the measurement, so this gives the
    // height the wrapped text needs at this width.
    const QRect needed = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20), flags, text);
    return needed.height() <= area.height();
}

QString FittedText(const QFontMetrics& metrics, const QString& text, const QRect& area, int flags)
{
    if (TextFits(metrics, text, area, flags))
        return text;
    if ((flags & Qt::TextWordWrap) == 0)
        return metrics.elidedText(text, Qt::ElideRight, area.width());
    // As many whole lines as the box holds, the last of them ending with the ellipsis.
    const int lines = std::max(1, area.height() / std::max(1, metrics.lineSpacing()));
    QString fitted;
    QString rest = text.simplified();
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        if (line == lines - 1) {
            fitted += metrics.elidedText(rest, Qt::ElideRight, area.width());
            break;
        }
        // The longest run of whole words that fits the line (a single long word is cut with the
        // ellipsis on its own line).
        qsizetype end = rest.size();
        // Steps back one space at a time until the words before it fit the width.
        while (metrics.horizontalAdvance(rest.left(end)) > area.width()) {
            const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), end - 1);
            // Reached when even the first word is wider than the line.
            if (space <= 0) {
                end = -1;
                break;
            }
            end = space;
        }
        if (end < 0) {
            // The first word is elided alone on its line, and the rest continues after it.
            fitted += metrics.elidedText(rest.section(QLatin1Char(' '), 0, 0), Qt::ElideRight, area.width());
            rest = rest.section(QLatin1Char(' '), 1);
        } else {
            fitted += rest.left(end);
            // Trimmed so the next line does not begin with the space at the break.
            rest = rest.mid(end).trimmed();
        }
        if (!rest.isEmpty())
            fitted += QLatin1Char('\n');
    }
    return fitted;
}

FittingLabel::FittingLabel(QWidget* parent)
    : QLabel(parent)
{
}

int FittingLabel::DrawFlags() const
{
    return static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
}

bool FittingLabel::Shortened() const
{
    // Rich text is never counted as shortened, so QLabel always draws it itself.
    return !text().isEmpty() && textFormat() != Qt::RichText
        && !TextFits(fontMetrics(), text(), contentsRect(), DrawFlags());
}

bool FittingLabel::event(QEvent* event)
{
    // The whole text is shown only when no tip of its own is set.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && Shortened()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void FittingLabel::paintEvent(QPaintEvent* event)
{
    if (!Shortened()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    // FittedText has already put in the line breaks, so drawing with wrapping on could break the
    // lines again.
    const int flags = DrawFlags() & ~Qt::TextWordWrap;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(),
        FittedText(fontMetrics(), text(), area, DrawFlags()), foregroundRole());
}

}  // namespace tavrin::ui
