// The ring around the skinned control that has the keyboard's focus, in the skin's accent. Shown
// only for a focus that came from the keyboard (Tab), as a click's focus is not.
#pragma once

#include <QRect>

class QFocusEvent;
class QPainter;

namespace tavrin::ui {

void DrawFocusRing(QPainter& painter, const QRect& area);

// Whether a control that gets `event` shows its ring: true for Tab and shortcuts, false for a
// click; other reasons (the window coming back) keep `shown`.
bool FocusRingShown(const QFocusEvent& event, bool shown);

}  // namespace tavrin::ui
