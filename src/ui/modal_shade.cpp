/*
 * Makes a part of a window behave modally inside it. A transparent sibling widget is stacked just
 * below the part and swallows pointer, wheel, tooltip, tablet and touch events for the rest of the
 * window. It follows the parent's size through an event filter. NextFocusWithin walks the window's
 * focus chain to keep Tab moving among the part's own controls.
 */
#include "ui/modal_shade.h"

#include <QEvent>
#include <vector>

namespace tavrin::ui {

ModalShade::ModalShade(QWidget& part)
    : QWidget(part.parentWidget())
{
    setObjectName("ModalShade");
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Without a parent the shade has no size and watches nothing.
    if (QWidget* covered = parentWidget()) {
        setGeometry(covered->rect());
        covered->installEventFilter(this);
    }
    show();
    // Raising the shade and then the part leaves the part above the shade and the shade above
    // every other sibling.
    raise();
    part.raise();
}

bool ModalShade::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Swallowed here: nothing below the part answers while it is open.
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

bool ModalShade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Returns false, so the parent still handles its own resize.
    return false;
}

QWidget* NextFocusWithin(const QWidget& part, const QWidget* current, bool forward)
{
    // The window's focus chain is a ring through all its widgets; the part's controls keep its order.
    std::vector<QWidget*> controls;
    QWidget* const start = part.window();
    QWidget* widget = start;
    do {
        if (widget != &part && part.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            controls.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    if (controls.empty())
        return nullptr;
    const auto count = static_cast<long>(controls.size());
    long at = -1;
    for (long i = 0; i < count; ++i)
        if (controls[static_cast<std::size_t>(i)] == current)
            at = i;
    if (at < 0)
        return forward ? controls.front() : controls.back();
    // For example, with three controls and `current` last, forward gives (2+1+3)%3 = 0, the first.
    // Backward from the first gives (0-1+3)%3 = 2, the last.
    return controls[static_cast<std::size_t>(((forward ? at + 1 : at - 1) + count) % count)];
}

}  // namespace tavrin::ui
