#include "model/window_scale.h"

#include <algorithm>
#include <cmath>

namespace tavrin::model {

std::optional<double> ScaleFactorToFit(const ScreenFit& fit)
{
    const bool known = fit.devicePixelRatio > 0 && fit.scaleFactor > 0 && fit.availableWidth > 0
        && fit.availableHeight > 0 && fit.windowWidth > 0 && fit.windowHeight > 0 && std::isfinite(fit.devicePixelRatio)
        && std::isfinite(fit.scaleFactor);
    if (!known || (fit.windowWidth <= fit.availableWidth && fit.windowHeight <= fit.availableHeight))
        return std::nullopt;
    // The free area in device pixels, and the ratio at which the window covers no more of it.
    const double fitting = std::min(fit.availableWidth * fit.devicePixelRatio / fit.windowWidth,
        fit.availableHeight * fit.devicePixelRatio / fit.windowHeight);
    const double ratio = std::max(fitting, fit.devicePixelRatio / 4);
    // Rounded down to a hundredth, so that rounding never makes it a pixel too large.
    return std::floor(fit.scaleFactor * ratio / fit.devicePixelRatio * 100) / 100;
}

}  // namespace tavrin::model
