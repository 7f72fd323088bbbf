// The main window's showing and hiding: opening on a second start or from the tray, hiding with
// its looks and the pages that drew it let go, and what closing does on a desktop without a tray.
#include <QApplication>
#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <malloc.h>

#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "platform/hidraw_access.h"
#include "platform/resident_pages.h"
#include "profiles/closing_without_tray.h"

namespace tavrin::app {

void CTavrinDlg::HideWindow()
{
    EndKeyTester();
    hide();
    // The looks go once nothing that uses them is running: not from inside a control's own
    // handler, a message box or the busy loop.
    QTimer::singleShot(0, this, [this] { ReleaseLooks(); });
}

void CTavrinDlg::CloseWindow()
{
    HideWindow();
    if (!TrayHostPresent())
        QTimer::singleShot(0, this, [this] { WhenIdle([this] { DecideWithoutTray(); }); });
}

bool CTavrinDlg::TrayHostPresent() const
{
    return options_.trayHost ? options_.trayHost() : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTavrinDlg::DecideWithoutTray()
{
    using profiles::ClosingWithoutTray;
    if (closed_ || isVisible())
        return;
    ClosingWithoutTray choice = profiles::RememberedClosingWithoutTray(app_.Settings());
    if (choice == ClosingWithoutTray::Ask) {
        model::LanguageTexts& texts = app_.Texts();
        std::string question = texts.Text("IDS_NO_TRAY_WHERE");
        question += "\n\n";
        question += texts.Text("IDS_NO_TRAY_HOW_BACK");
        question += "\n\n";
        question += texts.Text("IDS_NO_TRAY_QUESTION");
        choice
            = messages_.Ask(question) == model::Answer::Yes ? ClosingWithoutTray::End : ClosingWithoutTray::KeepRunning;
        if (!profiles::RememberClosingWithoutTray(app_.Settings(), choice))
            Trace("the answer about closing without a tray was not stored");
    }
    if (choice == ClosingWithoutTray::KeepRunning)
        return;
    // Ending would lose the changes that wait for Apply: they wait for the user instead.
    if (state_.Modified()) {
        messages_.Notify(app_.Texts().Text("IDS_NO_TRAY_KEPT_FOR_CHANGES"));
        return;
    }
    Trace("ended with its window: no tray");
    Quit();
}

void CTavrinDlg::ReleaseLooks()
{
    if (isVisible() || (busy_ && busy_->Running()) || QThread::currentThread()->loopLevel() > 1
        || QApplication::activeModalWidget())
        return;
    // Once after start-up, and after each showing: a hiding that let nothing go (an unplug with
    // the window hidden) has no pages of the window's to give back.
    const bool drawn = skin_ != nullptr || !startUpPagesReleased_;
    startUpPagesReleased_ = true;
    if (skin_) {
        busy_->SetPicture(nullptr, {});
        keyTester_.reset();
        lightingPanel_.reset();
        skin_.reset();
        ReleasePictures();
        // The window system's side goes too (the offscreen and X11 back buffers are as large as
        // the window); showing the window makes it again.
        destroy();
        // Decoded pictures are large blocks; give the memory back to the system now.
        malloc_trim(0);
        Trace("looks released");
    }
    // So is the code that started the program or drew the window: it waits in the page cache
    // until it is used again.
    if (drawn)
        platform::ReleaseFilePagesUntilUsed();
}

void CTavrinDlg::OnOpen()
{
    if (closed_)
        return;
    profiles::KeyboardPresence* presence = keyboard_ ? keyboard_->Presence() : nullptr;
    // A keyboard that is arriving is not yet known as present: the window opens once it is.
    if (presence && presence->LastPresence() == 0 && presence->OpenAfterArrival()) {
        Trace("MSG_OPEN after the keyboard's arrival");
        return;
    }
    if (presence && presence->LastPresence() != 0) {
        if (!EnsureLaidOut())
            return;
        Trace("MSG_OPEN shown");
        // A minimised window comes back as it was, in front.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
        return;
    }
    Trace("MSG_OPEN without a keyboard");
    std::string text = app_.Texts().Text("IDS_MAIN_DEVICE_PROMRT");
    // When the keyboard is there but its device files refuse this user, the message says so too.
    if (options_.keyboardRefused ? options_.keyboardRefused() : platform::KeyboardPresentButRefused()) {
        text += '\n';
        text += app_.Texts().Text("IDS_MAIN_DEVICE_ACCESS");
    }
    // Not waited for: a second instance waiting for our answer must not wait for the user.
    messages_.Notify(text);
}

void CTavrinDlg::closeEvent(QCloseEvent* event)
{
    // The window manager's close hides the window as Cancel does; the tray brings it back.
    event->ignore();
    CloseWindow();
}

void CTavrinDlg::reject()
{
    CloseWindow();
}

}  // namespace tavrin::app
