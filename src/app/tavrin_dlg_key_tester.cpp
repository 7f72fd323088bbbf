// The main window's key tester: started and ended from the window's menu, it takes the keys the
// window receives while it has the focus (and the G keys the keyboard reports meanwhile, which are
// then shown instead of performed) and shows them through the key tester panel. Nothing is sent to
// the keyboard and nothing is edited.
#include <QEvent>
#include <QKeyEvent>

#include "app/key_tester_panel.h"
#include "app/qt_key_events.h"
#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "model/key_table.h"

namespace tavrin::app {

void CTavrinDlg::ToggleKeyTester()
{
    if (keyTester_)
        EndKeyTester();
    else
        StartKeyTester();
}

void CTavrinDlg::StartKeyTester()
{
    if (keyTester_ || !skin_)
        return;
    if (lightingPanel_)
        lightingPanel_->SetSuspended(true);
    // The colour-key marks give way to the tester's looks; they come back when it ends.
    for (const int id : profiles::KeyTester::Buttons())
        if (ui::CPngButton* button = skin_->Keyboard().ButtonWithId(id))
            button->SetAlternativePictures(false, 0, {}, {});
    keyTester_ = std::make_unique<KeyTesterPanel>(*skin_, app_.Texts());
    FollowTesterFocus();
    BuildWindowMenu();
    Trace("key tester started");
}

void CTavrinDlg::EndKeyTester()
{
    if (!keyTester_)
        return;
    keyTester_.reset();
    testerTakesGKeys_ = false;
    if (lightingPanel_)
        lightingPanel_->SetSuspended(false);
    RefreshKeyButtons();
    ShowColourKeys();
    BuildWindowMenu();
    Trace("key tester ended");
}

void CTavrinDlg::FollowTesterFocus()
{
    testerTakesGKeys_ = keyTester_ && isActiveWindow();
}

bool CTavrinDlg::TakeTesterKey(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!keyTester_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isActiveWindow())
        return false;
    // Every key is the tester's: none moves the focus, presses a button or closes the window.
    event->accept();
    if (type != QEvent::KeyPress)
        return true;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return true;
    const std::optional<platform::WindowsKeyEvent> windows = WindowsKeyEventOf(*key);
    if (!windows || windows->release)
        return true;
    const model::KeyCode code = model::KeyCodeOfKeyEvent(windows->virtualKey, windows->packed);
    if (code == model::kNoKey)
        return true;
    keyTester_->PressKey(code, app_.Applied(), keyboard_->Active().Value());
    TraceTester();
    return true;
}

void CTavrinDlg::OnTesterGKey(device::GKeyPress press)
{
    if (!keyTester_)
        return;
    keyTester_->PressGKey(press, app_.Applied(), keyboard_->Active().Value());
    TraceTester();
}

void CTavrinDlg::TraceTester()
{
    Trace(("key tester: " + std::to_string(keyTester_->Tester().Untested()) + " untested").c_str());
}

}  // namespace tavrin::app
