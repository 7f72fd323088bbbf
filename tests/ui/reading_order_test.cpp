// The reading order of laid-out controls: rows from the top, each from the left.
#include "ui/reading_order.h"

#include <climits>
#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

TEST(ReadingOrder, RowsFromTheTopEachFromTheLeft)
{
    struct Case {
        const char* what;
        std::vector<SkinRect> places;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a grid given column by column", {{10, 10, 50, 20}, {10, 40, 50, 20}, {70, 10, 50, 20}, {70, 40, 50, 20}},
            {0, 2, 1, 3}},
        // A list beside a slightly lower button is one row; a control below the list's bottom is the next.
        {"tops a little apart", {{200, 76, 100, 30}, {40, 56, 300, 30}, {40, 118, 300, 28}}, {1, 0, 2}},
        {"touching edges are two rows", {{90, 30, 20, 20}, {10, 10, 20, 20}}, {1, 0}},
        {"equal places keep their order", {{5, 5, 10, 10}, {5, 5, 10, 10}}, {0, 1}},
        {"empty and far-off places", {{0, INT_MAX, 0, INT_MAX}, {INT_MIN, 0, 0, -5}, {1, 0, 1, 1}}, {1, 2, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadingOrder(c.places), c.order) << c.what;
}

}  // namespace
}  // namespace tavrin::ui
