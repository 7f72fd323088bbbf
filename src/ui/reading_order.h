// The order a person reads controls laid out in a window: rows from the top, each from the left.
// Controls of one row need not share their top edge (a label sits a little higher than the list
// beside it): a control belongs to the row of the first control that it overlaps vertically.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ui/skin_layout.h"

namespace tavrin::ui {

// Indices into `places`, in reading order. Equal places keep their order.
std::vector<std::size_t> ReadingOrder(std::span<const SkinRect> places);

}  // namespace tavrin::ui
