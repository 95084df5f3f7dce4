#pragma once
// Story page 20, the last page: a night scene under a moon. The children change pose,
// the camera tilts up to the sky, vorla rises and shoots up out of view, a second vorla
// flies off into the moon, and the end menu opens over the scene.
//
//   part 1  nothing of its own (the narration's end arms "sky")
//   part 2  the ending; 5800 ms after it starts the end menu opens on the moon
//
// The end menu: the button "btn_again" (read the story again: the logo page, then the
// title page) and the picture "skerrin" (the about page, whose exit then leads to the
// logo page). Both answer only once the label "again" has settled, 3000 ms after the
// menu opens. No part calls partPlay: the page waits for one of the two.
//
// One scene list, "setup", built in create. Seven tilt layers under the limit 0.3; the
// flights (layer 6) and the menu (layer 7) keep still.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "book/pages/page_template.h"
#include "engine/include/engine/types.h"

namespace book {

class Page20 : public PageTemplate {
public:
    explicit Page20(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part2();       // the ending
    void changePose();  // step 1: the children's second pose
    void lookUp();      // step 2: the pan, and vorla's flight
    void panPhase2();   // the slower second phase of the pan
    void flyToMoon();   // step 3: vorla2 flies into the moon
    void openMenu();    // the end menu at the moon target
    void showMore();    // the about picture, the feathers and the "more" label
    void tapAgain();    // the button "btn_again"
    void tapSkerrin();  // the picture "skerrin"

    SceneList sceneList();  // its controls' dispatch holds the page weakly

    // The names of the end menu's two controls.
    static constexpr const char* kAgain = "btn_again";
    static constexpr const char* kAbout = "skerrin";

    // State of one build of the page.
    bool wingSounds = true;                  // vorla2's wings sound until the menu opens
    int panCount = 0;                        // numbers the pan tags "go" + n
    bool panning = true;                     // on until the pan's second phase has started
    std::map<std::string, float> panFrom{};  // each panned group's height when the pan began
    std::optional<engine::Point> moon{};     // the moon target: the moon's screen x, height 280
    std::function<GroupPtr()> refreshTG{};

    static constexpr float kMoonHeight = 280;
    static constexpr double kPose = 500;        // ms of the pose change
    static constexpr double kPan1 = 1000;       // ms of the pan's first phase
    static constexpr double kPan2 = 3000;       // ms of its second phase
    static constexpr double kFlight = 5000;     // ms of vorla2's flight into the moon
    static constexpr double kMenuAfter = 3000;  // ms from vorla2's start to the menu
    static constexpr double kIris = 1000;       // ms of the overlay's closing
    static constexpr double kSettle = 3000;     // ms from the menu to the buttons' answering
};

}  // namespace book
