// A part of a window shown as a modal dialog inside that window (where the desktop will not place a
// window of its own beside a control): a clear shade laid under the part takes every pointer event
// aimed at the rest of the window, and the keyboard's focus moves by Tab only among the part's own
// controls.
#pragma once

#include <QWidget>

namespace tavrin::ui {

class ModalShade : public QWidget {
public:
    // Covers the whole of `part`'s parent, just below `part`, for as long as it lives.
    explicit ModalShade(QWidget& part);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The control of `part` that Tab (forward) or Shift+Tab reaches from `current`, in the window's
// focus order and round from the last to the first; the first (or last) when `current` is not one of
// them; nullptr when none of the part's visible, enabled controls takes the focus by Tab.
QWidget* NextFocusWithin(const QWidget& part, const QWidget* current, bool forward);

}  // namespace tavrin::ui
