#include "ui/reading_order.h"

#include <algorithm>
#include <numeric>

namespace tavrin::ui {

std::vector<std::size_t> ReadingOrder(std::span<const SkinRect> places)
{
    std::vector<std::size_t> byTop(places.size());
    std::iota(byTop.begin(), byTop.end(), std::size_t{0});
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return places[a].y != places[b].y ? places[a].y < places[b].y : places[a].x < places[b].x;
    });
    // Wider than int: a skin's numbers may be as large as int allows.
    const auto bottom = [&](std::size_t i) { return static_cast<long long>(places[i].y) + places[i].height; };
    std::vector<std::size_t> order;
    order.reserve(places.size());
    std::size_t rowStart = 0;
    while (rowStart < byTop.size()) {
        const std::size_t first = byTop[rowStart];
        std::size_t rowEnd = rowStart + 1;
        // Sorted by top: the row ends at the first control that starts below its first one.
        while (rowEnd < byTop.size() && places[byTop[rowEnd]].y < bottom(first))
            ++rowEnd;
        std::vector<std::size_t> row(
            byTop.begin() + static_cast<std::ptrdiff_t>(rowStart), byTop.begin() + static_cast<std::ptrdiff_t>(rowEnd));
        std::stable_sort(
            row.begin(), row.end(), [&](std::size_t a, std::size_t b) { return places[a].x < places[b].x; });
        order.insert(order.end(), row.begin(), row.end());
        rowStart = rowEnd;
    }
    return order;
}

}  // namespace tavrin::ui
