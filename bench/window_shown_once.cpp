// The program's window in a process of its own, for bench_startup to weigh from outside against a
// bare Qt window: built over the real library and an emulator of its own, shown once and closed
// with Cancel as a user would, it says "hidden" on standard output once its looks have gone, then
// lives on in the tray until its standard input closes.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

#include "app/window_messages.h"
#include "in_process_window.h"
#include "quit_when_input_closes.h"
#include "ui/png_button.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    tavrin::bench::InProcessWindow program;
    std::string error;
    if (!program.Start(error)) {
        std::fprintf(stderr, "window_shown_once: %s\n", error.c_str());
        return 1;
    }
    tavrin::app::CTavrinDlg& window = program.Window();
    window.HandleMessage(tavrin::app::MSG_OPEN, tavrin::app::MSG_OPEN_CHECK, 0);
    QCoreApplication::processEvents();  // the first paint
    window.Skin()->Buttons().cancel->click();
    if (!tavrin::bench::PumpUntil([&] { return window.Skin() == nullptr; })) {
        std::fputs("window_shown_once: the hidden window kept its looks\n", stderr);
        return 1;
    }
    std::puts("hidden");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    tavrin::bench::QuitWhenInputCloses(input);
    return application.exec();
}
