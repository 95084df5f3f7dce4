#pragma once
// Story page 6: rudo in a layered landscape with a mountain and trees, in four parts.
//
//   part 1  no scene action; its narration's end plays part 2 at once (page table)
//   part 2  the three small trees on the right shake; the backdrop "bg" is armed at once
//   part 3  rudo changes pose with a squash about his feet; "bg" is armed again
//   part 4  1000 ms after it starts the page turns by itself ("nextPg")
//
// One scene list, "part1", built in create. Six tilt layers under the limit 0.3: layers
// 1 to 4 move with 0.10 (against the tilt), 0.15, 0.20 and 0.25; the framing trees (5) and
// rudo (6) keep their factor 0.1.
#include "book/pages/page_template.h"

namespace book {

class Page6 : public PageTemplate {
public:
    explicit Page6(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part2();  // the trees shake
    void part3();  // rudo's squash
    void part4();  // the page turns 1000 ms later

    // The scene list "part1" for the current device metrics.
    SceneList sceneList() const;

    static constexpr double kJiggleLeg = 155;   // ms per leg of the shaking trees
    static constexpr double kTurnDelay = 1000;  // ms from part 4 to the page change
};

}  // namespace book
