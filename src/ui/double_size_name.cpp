#include "ui/double_size_name.h"

namespace tavrin::ui {

std::string DoubleSizeName(std::string_view path)
{
    constexpr std::string_view kMark = "@2x";
    const std::size_t nameStart = path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1;
    const std::size_t dot = path.find_last_of('.');
    // A leading dot (".jpg") names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot <= nameStart)
        return std::string(path) + std::string(kMark);
    std::string name(path.substr(0, dot));
    name += kMark;
    name += path.substr(dot);
    return name;
}

}  // namespace tavrin::ui
