// tavrin: the keyboard's configuration program. Takes "/Start" and "/Kill", and answers "--help"
// and "--version" without a display.
#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/informational_options.h"
#include "app/screen_fit.h"
#include "app/tavrin_app.h"

int main(int argc, char** argv)
{
    if (const auto text = tavrin::app::InformationalText(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    if (const std::optional<double> factor = tavrin::app::ScaleFactorForTheWindow()) {
        // Qt takes its scale when it starts: it starts again at the one at which the window fits
        // the screen. The programs it starts later get the desktop's own setting back.
        const QByteArray desktops = qgetenv("QT_SCALE_FACTOR");
        const bool set = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
        application.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor, 'f', 2));
        application = std::make_unique<QApplication>(argc, argv);
        if (set)
            qputenv("QT_SCALE_FACTOR", desktops);
        else
            qunsetenv("QT_SCALE_FACTOR");
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // The Wayland app id (and X11 hint) that ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrin.Tavrin"));
    tavrin::app::CTavrinApp tavrin;
    return tavrin.InitInstance(QApplication::arguments());
}
