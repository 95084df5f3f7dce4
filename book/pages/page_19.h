#pragma once
// Story page 19: rudo with the small phone bubble of page 2, whose app icon pings; the
// bubble's screen lights up, and a photo card of the three children slides in over a
// dimmed scene, captioned with the name skerrin.
//
//   (build)  the bubble bobs and its icon pings, from before part 1 on
//   part 1   nothing of its own
//   part 2   the ping stops where it is and the icon fades; the screen lights and glows
//   part 3   the overlay dims the scene and the photo card ("part2") slides in
//
// Scene lists: "setup" in create (seven tilt layers under the limit 0.4, the overlay
// "mesh" in layer 7 kept still) and "part2", the card, built at the start of part 3 above
// every layer.
#include "book/pages/page_template.h"

namespace book {

class Page19 : public PageTemplate {
public:
    explicit Page19(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part2();  // the screen lights up
    void part3();  // the photo card

    SceneList setupList() const;
    SceneList cardList() const;

    static constexpr double kBob = 2000;    // ms each way of the bubble's bob
    static constexpr double kPing = 1000;   // ms of one ping of the icon
    static constexpr double kLight = 1000;  // ms of the icon's fade and the screen's light
    static constexpr double kGlow = 750;    // ms each way of the screen's glow
    static constexpr double kDim = 250;     // ms of the overlay's fade
    static constexpr double kSlide = 1000;  // ms of the card's slide
};

}  // namespace book
