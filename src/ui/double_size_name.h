// Where a skin picture's twice-size drawing lies: beside the picture, under Qt's own name for it.
// The skin generator writes it there and the skinned windows read it from there.
#pragma once

#include <string>
#include <string_view>

namespace tavrin::ui {

// "Skins/main_bg.jpg" gives "Skins/main_bg@2x.jpg"; a name without an extension gets "@2x" at its
// end. Only the file name's own dot counts, not one in a folder's name.
std::string DoubleSizeName(std::string_view path);

}  // namespace tavrin::ui
