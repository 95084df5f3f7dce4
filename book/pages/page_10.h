#pragma once
// Story page 10: grevok and the two rats in front of a tree, in three parts.
//
//   part 1  the guys tremble; the tap on "sky" starts part 2
//   part 2  a bubble on a handle springs open and is frozen into one flat picture
//           (registered as "bub2"); the rats change pose; the tap on "sky" starts part 3
//   part 3  (no text) the bubble and the text fade, the rats vanish in puffs (right at
//           500 ms, left at 1000 ms) and clouds of smoke roll in; the sky takes one tap
//           (`next`), which drops one more cloud where the finger touched and turns the
//           page 500 ms later
//
// One scene list, "setup", built in create. Five tilt layers under the limit 0.1: layers
// 1 to 4 move with 0.04 (against the tilt), 0.06, 0.08 and 0.10; the smoke layer stays put,
// so a cloud placed at a touch point stays under the finger.
#include <memory>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"

namespace book {

class Page10 : public PageTemplate {
public:
    explicit Page10(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    void part1();
    void part2();
    void part3();
    // The sky's dispatch during part 3: one tap drops the sky's cloud at the touch point.
    void next(const TouchRecord& touch);

    SceneList sceneList() const;

    // The scene's narration text group, from refreshTG at create.
    std::weak_ptr<engine::Group> textGroup{};

    static constexpr double kTremble = 60;  // ms per leg
    static constexpr float kTrembleAmp = 2;
    static constexpr double kTurnDelay = 500;  // ms from the tap to the next part

private:
    void tremble(const engine::ObjectPtr& obj);
    void poof(const char* rat);  // a rat's second pose vanishes in the puff its tag names
    void rollSmoke();
};

}  // namespace book
