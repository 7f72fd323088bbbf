// A window's full-size pictures: its background, then its image buttons in one state.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "image_files.h"
#include "skin_layout.h"

namespace tavrin::skin {

using BackgroundPainter = std::function<void(QPainter&)>;
using ButtonFilter = std::function<bool(const ImageButton&)>;

// The background with every button that `include` accepts (all when it is empty) in `state`, drawn
// at `scale` (see kPictureScales).
QImage RenderWindow(const WindowLayout& layout, const BackgroundPainter& background, State state,
    const ButtonFilter& include = {}, int scale = 1);

}  // namespace tavrin::skin
