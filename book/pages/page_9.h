#pragma once
// Story page 9: grevok and two rats among puffs of exhaust, in three parts.
//
//   part 1  the guys tremble; grevok swaps to his pointing arm (2000 ms) and from 3500 ms
//           on points with two arms in turn; the tap on "sky" starts part 2
//   part 2  the view pans (background, centre puff and the guys, by their rows' `offset`
//           and `yOffset`), a bubble grows and bobs, the pointing stops and the poses
//           change; the tap on "bub_blue" (prompt "pop1") starts part 3
//   part 3  the bubble pops (skeleton "9_pop") and the poses change again; the tap on
//           "sky" turns the page
//
// One scene list, "part1", built in create. Four tilt layers under the limit 0.2: only the
// background (0.10) and the centre puff (0.05) move with the tilt.
#include "book/pages/page_template.h"

namespace book {

class Page9 : public PageTemplate {
public:
    explicit Page9(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part1();
    void part2();
    void part3();

    SceneList sceneList() const;

    // Sets the alphas of named objects of the registry.
    void setAlphas(std::initializer_list<std::pair<const char*, float>> poses);

    static constexpr double kTremble = 60;  // ms per leg
    static constexpr float kTrembleAmp = 2;
    static constexpr double kPan = 500;  // ms
};

}  // namespace book
