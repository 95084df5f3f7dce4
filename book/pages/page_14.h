#pragma once
// Story page 14: grevok trembles in the machine in a green landscape; then a second
// scene in which the machine is a skeleton whose size follows the tilt, the cloud rings
// of page 13 turn in the sky, and vorla drops in and later flies off. Three parts.
//
//   part 1  the machine group trembles; the tap on "sky" starts part 2
//   part 2  the tilt stops, "part2" is built with five layers of its own (0.1 against
//           the tilt, 0.2, 0.22, 0.5, 0.6) and the first scene goes but for the sky; on a
//           0 ms timer the rings turn (80000 ms a turn, 1500 more for each next ring), the
//           machine loops and grows with the tilt (1 + accelData x 0.3), and vorla drops
//           in from 600 above; the tap on "sky" starts part 3
//   part 3  (no text) vorla flies 800 up and fades out; then the page turns
//
// Scene lists "part1" (built in create: three layers under the limit 0.3, factors 0.2,
// 0.3 and 0.4) and "part2" (built in part 2).
#include <memory>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Page14 : public PageTemplate {
public:
    explicit Page14(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override;

    void part1();
    void part2();
    void part3();

    SceneList part1List() const;
    SceneList part2List() const;

    // The second scene starts moving (the 0 ms timer of part 2).
    void startScene2();
    // One reading of the machine scale listener.
    void scaleMachine();

    engine::ListenerId scaleListener = 0;

    static constexpr double kTremble = 60;  // ms per leg
    static constexpr float kTrembleAmp = 2;
    static constexpr double kFirstTurn = 80000;
    static constexpr double kTurnStep = 1500;
    static constexpr float kGrow = 0.3f;   // machine scale per unit of tilt
    static constexpr float kDropIn = 600;  // vorla comes from this far above
    static constexpr double kDropInTime = 650;
    static constexpr float kFlyOff = 800;  // and leaves this far upwards
    static constexpr double kFlyOffTime = 1000;
};

}  // namespace book
