// The program's scale on a screen: unchanged while its window fits the free area, else the largest
// that makes it fit, never larger than the desktop asked.
#include <gtest/gtest.h>

#include "model/window_scale.h"

namespace tavrin::model {
namespace {

TEST(WindowScale, TheWindowIsDrawnSmallerOnlyWhenItWouldNotFit)
{
    const struct {
        const char* what;
        ScreenFit fit;
        std::optional<double> factor;
    } cases[] = {
        {"fits at scale 1", {1, 1, 1600, 968, 1200, 762}, std::nullopt},
        {"fits exactly", {1, 1, 1200, 762, 1200, 762}, std::nullopt},
        // 1600x1000 at QT_SCALE_FACTOR=2 is 800x500 logical: 1600/1200 and 1000/762 device pixels a pixel.
        {"scale 2 on a small screen", {2, 2, 800, 500, 1200, 762}, 1.31},
        {"scale 1.5, a 32-pixel panel", {1.5, 1.5, 1066, 645, 1200, 762}, 1.26},
        // The desktop's own ratio 2 (a 4K screen), no QT_SCALE_FACTOR: the factor divides it.
        {"desktop ratio 2, a small screen", {2, 1, 960, 600, 1200, 762}, 0.78},
        {"too small to be sensible: a quarter at least", {1, 1, 100, 100, 1200, 762}, 0.25},
        {"nothing known", {1, 1, 0, 0, 1200, 762}, std::nullopt},
        {"no window", {1, 1, 1600, 1000, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> factor = ScaleFactorToFit(c.fit);
        ASSERT_EQ(factor.has_value(), c.factor.has_value());
        if (!factor)
            continue;
        EXPECT_NEAR(*factor, *c.factor, 0.005);
        // At that factor the window's device pixels lie inside the free area's.
        const double ratio = c.fit.devicePixelRatio / c.fit.scaleFactor * *factor;
        if (*factor > 0.25) {
            EXPECT_LE(c.fit.windowWidth * ratio, c.fit.availableWidth * c.fit.devicePixelRatio + 0.5);
            EXPECT_LE(c.fit.windowHeight * ratio, c.fit.availableHeight * c.fit.devicePixelRatio + 0.5);
        }
    }
}

}  // namespace
}  // namespace tavrin::model
