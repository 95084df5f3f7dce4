#pragma once
// Story page 11: rudo by the big tree while the smoke clears and the machine starts up
// and advances; then the machine's claw comes in before new layered scenery. Five parts.
//
//   part 1  the smoke clouds tremble; the tap on "sky" starts part 2
//   part 2  (no text) the smoke clears, rudo turns his head (1000 ms); 2000 ms after the
//           part starts the page plays part 3 and the machine engages, then bounces
//   part 3  (text only) the tap on "sky" starts part 4
//   part 4  (no text) the second scene is built invisible; the machine advances, every
//           event of "advance" plays "claw", and its completion plays part 5
//   part 5  the first scene goes but for the sky, the second shows, the claw comes in
//           ("in": events 1 "cOpen"; 2 "machine" stops, "skid"; 3 "claw", "tree" looped)
//           and then loops; the tap on "sky" turns the page
//
// Scene lists "part1" (built in create) and "part2" (built in part 4 at group alpha 0).
// The tilt starts with four layers under the limit 0.25 (0.125, 0.1875, 0.25, 0.3125);
// the layers 5 and 6 of "part2" come later and move with 0.25 / 5 and 0.25 / 6.
#include <memory>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"

namespace book {

class Page11 : public PageTemplate {
public:
    explicit Page11(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    void part1();
    void part2();
    void part3() {}
    void part4();
    void part5();

    SceneList part1List() const;
    SceneList part2List() const;

    // The claw's answer to the n-th event of its "in" sequence (1 to 3; later ones do nothing).
    void clawEvent(int n);

    int clawEvents = 0;  // events of the claw's "in" since part 5 started

    static constexpr double kTremble = 60;  // ms per leg of the smoke's trembling
    static constexpr float kTrembleAmp = 2;
    static constexpr double kClear = 2000;     // ms of the smoke clearing
    static constexpr double kHeadTurn = 1000;  // ms into part 2 when rudo turns his head
    static constexpr double kNext = 2000;      // ms into part 2 when part 3 starts
    static constexpr float kLimit = 0.25f;

private:
    void engage();
};

}  // namespace book
