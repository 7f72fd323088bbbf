// A label whose text never runs out of its box unseen: a text too long for it is drawn shortened
// with an ellipsis (on its last line, when it wraps), and its tip then shows the whole text.
#pragma once

#include <QLabel>

namespace tavrin::ui {

// Whether `text` fits `area` drawn with `flags` (Qt::TextWordWrap among them or not) in `metrics`.
bool TextFits(const QFontMetrics& metrics, const QString& text, const QRect& area, int flags);
// `text` as it fits `area`: whole when it fits, else cut at the end with an ellipsis, on the last
// line that fits when it wraps.
QString FittedText(const QFontMetrics& metrics, const QString& text, const QRect& area, int flags);

class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(QWidget* parent = nullptr);

    // The text does not fit and is drawn shortened.
    bool Shortened() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int DrawFlags() const;
};

}  // namespace tavrin::ui
