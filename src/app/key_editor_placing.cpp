// Where the key editor shows and how it runs until it closes: a window of its own beside the
// clicked key, or, where the desktop places every window itself (Wayland), a part of the main window
// laid beside the key and modal over the rest of it.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "app/key_editor.h"
#include "app/tavrin_app.h"
#include "ui/modal_shade.h"

namespace tavrin::app {

void CTavrin_DlgComposite::PlaceBesideButton()
{
    if (host_.buttonRect.isNull())
        return;
    const QRect& b = host_.buttonRect;
    const model::ScreenRect button{b.x(), b.y(), b.width(), b.height()};
    if (host_.insideParent) {
        const QRect area = parentWidget()->rect();
        const model::ScreenPoint place
            = model::PlaceBesideWithin(button, width(), height(), {area.x(), area.y(), area.width(), area.height()});
        move(place.x, place.y);
        return;
    }
    QScreen* screen = QGuiApplication::screenAt(b.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const model::ScreenPoint place
        = model::PlaceBeside(button, width(), height(), {area.x(), area.y(), area.width(), area.height()});
    move(place.x, place.y);
}

int CTavrin_DlgComposite::Run()
{
    return host_.insideParent ? RunInsideParent() : exec();
}

int CTavrin_DlgComposite::RunInsideParent()
{
    // Modal as the window of its own would be: the rest of the main window does not answer, and the
    // focus comes back where it was.
    const QPointer<QWidget> focusBefore = parentWidget()->window()->focusWidget();
    const ui::ModalShade shade(*this);
    setResult(QDialog::Rejected);
    show();
    const QRect laid = geometry();
    Trace(qPrintable(QString("key editor inside the window at %1,%2 %3x%4")
                         .arg(laid.x())
                         .arg(laid.y())
                         .arg(laid.width())
                         .arg(laid.height())));
    if (QWidget* first = ui::NextFocusWithin(*this, nullptr, true))
        first->setFocus(Qt::TabFocusReason);
    if (isVisible()) {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }
    if (focusBefore)
        focusBefore->setFocus(Qt::OtherFocusReason);
    Trace("key editor closed");
    return result();
}

void CTavrin_DlgComposite::mousePressEvent(QMouseEvent* event)
{
    // Inside the main window it stays beside its key, where it was laid, and no click on it goes
    // on to the window below.
    if (host_.insideParent) {
        event->accept();
        return;
    }
    ui::SkinnedDialog::mousePressEvent(event);
}

}  // namespace tavrin::app
