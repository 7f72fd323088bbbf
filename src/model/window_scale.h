// How large the program draws itself on a screen: its fixed-size window must lie inside the
// screen's free area, so when the desktop's scale would make it larger the whole program is drawn
// at a smaller scale instead (never larger than asked).
#pragma once

#include <optional>

namespace tavrin::model {

struct ScreenFit {
    double devicePixelRatio = 1;  // device pixels per logical pixel, as the desktop asked
    double scaleFactor = 1;       // the part of that ratio that QT_SCALE_FACTOR gave (1 when unset)
    int availableWidth = 0;       // the screen's free area, logical pixels
    int availableHeight = 0;
    int windowWidth = 0;  // the window, logical pixels
    int windowHeight = 0;
};

// The scale factor that makes the window fit the free area, or nothing when it fits as it is (or
// nothing sensible is known). The answer keeps at least a quarter of the desktop's own ratio.
std::optional<double> ScaleFactorToFit(const ScreenFit& fit);

}  // namespace tavrin::model
