/*
 * Works out a scale at which the main window fits the primary screen's free area, from the skin's
 * main picture size, the pixel ratio and any QT_SCALE_FACTOR already set; model::ScaleFactorToFit
 * does the arithmetic.
 */
#include "app/screen_fit.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include "app/path_table.h"
#include "app/tavrin_app.h"
#include "model/window_scale.h"
#include "platform/executable_folder.h"
#include "ui/skin_layout.h"

namespace tavrin::app {

std::optional<double> ScaleFactorForTheWindow()
{
    // Offscreen, nobody looks at the screen: its made-up size is nothing to fit.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return std::nullopt;
    const PathTable paths = BuildPathTable(platform::ExecutableFolder() + "/" + kApplicationTitle);
    const ui::ScreenPictures pictures = ui::ReadScreenPictures(paths.mainSkinFile);
    // No main picture is named in the skin, so there is nothing to measure and no scale is given.
    if (pictures.main.empty())
        return std::nullopt;
    // The picture's size alone: nothing is decoded.
    const QSize window = QImageReader(QString::fromStdString(paths.skinFolder + pictures.main)).size();
    bool given = false;
    double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    // An unset, unreadable, zero or negative QT_SCALE_FACTOR counts as 1: "abc" and "-2" both give
    // 1.
    if (!given || factor <= 0)
        factor = 1;
    const QRect available = screen->availableGeometry();
    return model::ScaleFactorToFit(
        {screen->devicePixelRatio(), factor, available.width(), available.height(), window.width(), window.height()});
}

}  // namespace tavrin::app
