// Texts in boxes too small for them: shortened with an ellipsis where they stop, whole lines first
// when they wrap, and a label's tip then shows them whole.
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

#include "ui/fitting_label.h"

namespace tavrin::ui {
namespace {

TEST(FittingText, ATextThatDoesNotFitEndsWithAnEllipsisAndKeepsWholeLines)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    const QString sentence = QStringLiteral("Enregistrer les délais entre les touches");
    const int wide = metrics.horizontalAdvance(sentence);
    const struct {
        const char* what;
        QRect area;
        int flags;
        bool fits;
        bool wordsWhole;  // every word fits a line: the lines before the last keep them whole
    } cases[] = {
        {"one line, wide enough", {0, 0, wide, line}, Qt::AlignLeft, true, true},
        {"one line, too narrow", {0, 0, wide / 2, line}, Qt::AlignLeft, false, true},
        {"wrapped on two lines", {0, 0, wide * 2 / 3, line * 2}, Qt::AlignLeft | Qt::TextWordWrap, true, true},
        {"wrapped, one line too few", {0, 0, wide / 3, line * 2}, Qt::AlignLeft | Qt::TextWordWrap, false, true},
        {"a word wider than the box", {0, 0, metrics.horizontalAdvance("Enregi"), line * 20},
            Qt::AlignLeft | Qt::TextWordWrap, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextFits(metrics, sentence, c.area, c.flags), c.fits);
        const QString fitted = FittedText(metrics, sentence, c.area, c.flags);
        if (c.fits) {
            EXPECT_EQ(fitted, sentence);
            continue;
        }
        EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
        const QStringList lines = fitted.split('\n');
        EXPECT_LE(lines.size() * line, std::max(c.area.height(), line));
        for (const QString& shown : lines)
            EXPECT_LE(metrics.horizontalAdvance(shown), c.area.width()) << shown.toStdString();
        // Whole words before the last line: nothing lost between the lines.
        if (c.wordsWhole)
            EXPECT_TRUE(sentence.startsWith(lines.mid(0, lines.size() - 1).join(' '))) << fitted.toStdString();
        else
            EXPECT_TRUE(lines.front().endsWith(QChar(0x2026))) << "the word too wide is shortened where it is";
    }
}

TEST(FittingText, AShortenedLabelShowsItsWholeTextInItsTip)
{
    FittingLabel label;
    label.setText(QStringLiteral("Couleur de l'éclairage latéral"));
    label.resize(label.fontMetrics().horizontalAdvance(label.text()) / 2, 30);
    ASSERT_TRUE(label.Shortened());
    label.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), label.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&label, &help);
    EXPECT_EQ(QToolTip::text(), label.text());
    QToolTip::hideText();
    label.resize(label.fontMetrics().horizontalAdvance(label.text()) + 10, 30);
    EXPECT_FALSE(label.Shortened());
}

}  // namespace
}  // namespace tavrin::ui
