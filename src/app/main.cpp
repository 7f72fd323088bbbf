// tavrin: the keyboard's configuration program. Takes "/Start" and "/Kill", and answers "--help"
// and "--version" without a display.
#include <QApplication>
#include <cstdio>

#include "app/informational_options.h"
#include "app/tavrin_app.h"

int main(int argc, char** argv)
{
    if (const auto text = tavrin::app::InformationalText(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The Wayland app id (and X11 hint) that ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrin.Tavrin"));
    tavrin::app::CTavrinApp tavrin;
    return tavrin.InitInstance(QApplication::arguments());
}
