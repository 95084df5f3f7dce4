#pragma once
// The wallpaper tiler: fills the screen with a grid of one image, every second column
// upside down, so that a tile that matches itself top to bottom joins without a seam.
//
//     book::Tiles(book).wPaper({.group = g, .obj = "images/com/paper.png", .w = 256, .h = 256});
//
// Nothing in the book uses it; it is there for page scripts.
#include <memory>
#include <string>

#include "engine/include/engine/display.h"

namespace book {

class Book;

struct WPaperOptions {
    std::shared_ptr<engine::Group> group{};  // required: receives the columns
    std::string obj{};                       // required: asset path of the tile image
    float w = 0, h = 0;                      // required: tile size in content units
    float xGap = 0, yGap = 0;                // space between columns and between rows
};

class Tiles {
public:
    explicit Tiles(Book& book) : book_(book) {}

    // Columns and rows: the fewest (at least 1 each) that reach past the screen's width
    // and height. Column i is a group of images "paper_i_j" (1-based), inserted into
    // `group` in column order; even columns are mirrored top to bottom. Without a group,
    // or with a step (size + gap) that is not positive, nothing is built (one diagnostic).
    void wPaper(const WPaperOptions& options);

    // The number of columns (rows) of tiles of `size` with `gap` that covers `extent`: the
    // least n >= 1 with n x (size + gap) > extent; 0 when size + gap is not positive.
    static int countFor(double extent, double size, double gap);

    static constexpr int kMaxTiles = 100000;  // a larger grid is refused (one diagnostic)

private:
    Book& book_;
};

}  // namespace book
