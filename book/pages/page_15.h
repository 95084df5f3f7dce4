#pragma once
// Story page 15: vorla swoops in while rudo changes pose twice by the tall tree, the
// second time beside a small camera; he and the camera drop out of the picture and a
// black curtain closes; behind it the whole scene becomes a second one framed by
// eyelids, with mirel and tesk; a clip plays over the black screen, then the eyes open.
// Five parts.
//
//   part 1  vorla loops (each event a wing sound, "wings3" or "wings4") and swoops in
//           from 600 above; the tap on "sky" starts part 2
//   part 2  rudo's first pose fades into the second; the tap on "sky" starts part 3
//   part 3  (no text) the second pose fades into the third and the camera shows (500);
//           vorla turns its head (1000); rudo and the camera drop out (500 and 750);
//           when the camera has gone the curtain closes (500) and, closed, the first
//           scene goes but for the curtain and the sky, "part2" is built and part 4 plays
//   part 4  (no text) the clip "rudo2" over the black screen; its end plays part 5
//   part 5  the eyelids meet and open again (3000 "outBack") as the curtain lifts;
//           the tap on "sky" turns the page
//
// Every step of part 3 after a completion runs once, however many completions report it.
#include <memory>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"

namespace book {

class Page15 : public PageTemplate {
public:
    explicit Page15(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    void part1();
    void part2();
    void part3();
    void part4();
    void part5();

    SceneList part1List() const;
    SceneList part2List() const;

    // The steps of part 3, each at most once per visit.
    void crossFaded();     // the pose cross-fade 2 to 3 has completed: the drops
    void cameraGone();     // the camera has arrived below the screen: the curtain
    void curtainClosed();  // the curtain is closed: the change of scene, part 4

    // What part 3 has done so far on this visit.
    struct Steps {
        bool crossFaded = false;
        bool cameraGone = false;
        bool curtainClosed = false;
    } steps{};

    static constexpr float kDropIn = 600;  // vorla swoops in from this far above
    static constexpr double kSwoop = 1000;
    static constexpr double kFade = 500;    // pose cross-fades, camera, curtain
    static constexpr double kHead2 = 1000;  // ms into part 3
    static constexpr double kDrop = 500;
    static constexpr double kCamDelay = 250;
    static constexpr float kShut = 200;  // the lid groups meet at 200 and H - 200
    static constexpr double kOpen = 3000;
};

}  // namespace book
