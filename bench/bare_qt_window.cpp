// The yardstick of bench_startup: a bare Qt window of the program's size, shown once and hidden,
// in a process of its own. It says "shown" on standard output once the window has painted, and
// "hidden" once it has gone, then waits until its standard input closes.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "quit_when_input_closes.h"

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_)
            return;
        painted_ = true;
        // Told after the paint has reached the window system, then hidden.
        QTimer::singleShot(0, this, [this] {
            Say("shown");
            hide();
            QTimer::singleShot(0, this, [] { Say("hidden"); });
        });
    }

private:
    static void Say(const char* what)
    {
        std::puts(what);
        std::fflush(stdout);
    }
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(1200, 762);
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    tavrin::bench::QuitWhenInputCloses(input);
    return application.exec();
}
