// The scale at which the program starts: the desktop's, unless the main window would not fit the
// screen it opens on at that scale.
#pragma once

#include <optional>

namespace tavrin::app {

// The QT_SCALE_FACTOR at which the main window fits the primary screen's free area, read from the
// skin beside the program; nothing when it fits as it is. Needs the application object.
std::optional<double> ScaleFactorForTheWindow();

}  // namespace tavrin::app
