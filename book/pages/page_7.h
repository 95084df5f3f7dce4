#pragma once
// Story page 7: the machine (skeleton "8_machine") seen through binoculars, in a layered
// scene with a ramp, in two parts. Its exhaust puffs a plume of smoke that follows the
// exhaust as the machine moves.
//
//   part 1  the machine plays "loop1"; the tap on the machine (prompt "iron") starts part 2
//   part 2  the machine cuts ("cut", mixed in over 0.5 s); the first event of "cut" turns
//           it to "loop2", each of whose events plays "claw"; the tap on the machine turns
//           the page
//
// One scene list, "setup", built in create. Six tilt layers under the limit 0.3: layers 1
// to 5 move with 0.10 (against the tilt) to 0.30; the binocular layer stays put. The smoke
// group shares layer 4 with the machine, so the plume's coordinates are those of the
// machine's holder.
#include <memory>

#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Page7 : public PageTemplate {
public:
    explicit Page7(Book& b);
    ~Page7() override;

    void create(const PageParams& params) override;
    void dispose() override;

    void part1();
    void part2();
    // Per frame from create until dispose: the plume's source follows the exhaust.
    void moveSmoke();

    SceneList sceneList() const;

    // The exhaust in the holder's parent: holder position + the bone's world position
    // (the holder's position alone when the skeleton lacks the bone).
    engine::Point exhaust();

    engine::ListenerId moveSmokeListener = 0;  // the installed moveSmoke, or 0
};

}  // namespace book
