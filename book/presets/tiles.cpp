/*
 * Covers the screen with columns of one repeated image. countFor turns a length into a tile count
 * for each axis, and wPaper checks the group and both counts before it builds, so a refused call
 * adds nothing.
 */
#include "book/presets/tiles.h"

#include <cmath>

#include "book/book.h"
#include "book/framework/device.h"
#include "engine/include/engine/engine.h"

namespace book {

int Tiles::countFor(double extent, double size, double gap) {
    const double step = size + gap;
    if (!std::isfinite(step) || !(step > 0) || !std::isfinite(extent)) return 0;
    // Tested before the cast below, since a quotient beyond int has no defined result. The value
    // returned makes wPaper refuse the grid.
    if (extent / step >= static_cast<double>(kMaxTiles)) return kMaxTiles + 1;
    // An extent of 512 with a step of 256 gives 2 + 1 = 3, as the tiles must reach past the edge.
    int n = extent < 0 ? 1 : static_cast<int>(std::floor(extent / step)) + 1;
    // Settle the rounding of the division either way.
    while (n > 1 && (n - 1) * step > extent) --n;
    while (n * step <= extent) ++n;
    return n;
}

void Tiles::wPaper(const WPaperOptions& o) {
    auto& eng = book_.eng;
    if (!o.group) {
        eng.diag.line("wPaper: no group to fill");
        return;
    }
    const Device& d = *book_.device;
    const int cols = countFor(d.screenWidth, o.w, o.xGap);
    const int rows = countFor(d.screenHeight, o.h, o.yGap);
    if (cols == 0 || rows == 0) {
        eng.diag.line("wPaper: tile size and gap must add up to more than 0");
        return;
    }
    // Multiplied as long long: two counts of 100001 would overflow an int.
    if (static_cast<long long>(cols) * rows > kMaxTiles) {
        eng.diag.line("wPaper: " + std::to_string(cols) + " x " + std::to_string(rows) + " tiles is too many");
        return;
    }
    for (int i = 1; i <= cols; ++i) {
        auto column = engine::newGroup();
        for (int j = 1; j <= rows; ++j) {
            auto img = eng.newImage(column.get(), o.obj, o.w, o.h);
            img->name = "paper_" + std::to_string(i) + "_" + std::to_string(j);
            // An even column shows the tile upside down (a negative scale mirrors).
            if (i % 2 == 0) img->yScale = -1;
            img->x = o.w / 2 + static_cast<float>(i - 1) * (o.w + o.xGap);
            img->y = o.h / 2 + static_cast<float>(j - 1) * (o.h + o.yGap);
        }
        o.group->insert(column);
    }
}

}  // namespace book
