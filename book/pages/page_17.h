#pragma once
// Story page 17: the dust cloud with which page 16 ends clears to show mud, forest and
// steam around the machine; the camera pulls back to the three children; a camera flash.
//
//   part 1  the cloud stands (the page opens exactly where page 16 ended)
//   part 2  the dust clears: the tilt layers "bg" and "mid" are built under it, the
//           machine runs, the pieces shrink and fade, the group "clouds" goes
//   part 3  the camera pulls back: the near layers are built and zoom in from scale 4;
//           the machine stops; part 4 follows 1000 ms later by itself
//   part 4  the flash of the camera
//   part 5  1000 ms later the page turns
//
// Three scene lists, each built when its part begins: "part1" in create, "part2" and
// "part3". The near layers 3 to 5 come after tilt has started and carry no factor, so
// they move with the limit 0.4 divided by their number.
#include <array>
#include <vector>

#include "book/pages/page_template.h"

namespace book {

class Page17 : public PageTemplate {
public:
    explicit Page17(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part2();  // the dust clears
    void part3();  // the camera pulls back
    void part4();  // the flash
    void part5();  // the page turns 1000 ms later

    SceneList part1List() const;
    SceneList part2List() const;
    SceneList part3List() const;

    // The dust cloud shared with story page 16: the grey back "cloudBack" and the twelve
    // pieces, in drawing order, each at the same size and place on both pages (top
    // pieces hang from the top edge, the bottom ones stand on the bottom edge).
    static std::vector<ObjectRow> dustCloud(float screenWidth, float screenHeight);
    // The order in which the pieces grow (page 16) and clear (page 17).
    static const std::array<const char*, 12>& pieceOrder();

    static constexpr double kClearTime = 2000;    // ms of each piece's fade
    static constexpr double kClearStagger = 100;  // ms between pieces
    static constexpr double kPullBack = 1000;     // ms of the camera's pull-back
    static constexpr double kStep = 1000;         // ms from parts 3 and 5 to the next step
};

}  // namespace book
