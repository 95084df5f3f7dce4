#pragma once
// Story page 13: a dark first scene where leaves fall and then a skeletal fall plays;
// then a sky of eight turning cloud rings above a mountain landscape, where vorla flies
// in, hovers and leaves. Five parts.
//
//   part 1  (narrated) runs on into part 2 by itself
//   part 2  (no text) the sky is armed at once; the tap starts part 3
//   part 3  (no text, every text fades) the fall plays: each event plays "swoosh" and
//           "wings" 500 ms later; when it completes the second scene is drawn (0 ms
//           timer "draw"), then the leaves go and part 4 plays (0 ms timer "delete")
//   part 4  the rings turn (20000 ms a turn for the first of the table, 15000 more for
//           each next); vorla comes in (1 ms) and shows (100 ms), then hovers; the tap
//           on the sky starts part 5
//   part 5  vorla flies off; 1000 ms later the page turns
//
// Scene lists "part1" (built in create, with the leaf shower) and "part2" (built when
// the fall completes). The tilt starts with two still layers under the limit 0.6;
// "part2" puts the mountain and the first background band into them and opens layers 3
// and 4, which move with 0.6 / 3 and 0.6 / 4. After part 3 two objects are named "sky":
// the tap is armed on the black one drawn lowest, which the grey one above lets through.
#include <memory>
#include <string>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"

namespace book {

class Book;

// The sky of cloud rings that pages 13 and 14 share: the rings in the order in which
// they are spun, with their sense of turning.
struct CloudRing {
    const char* name;
    int direction;
};
inline constexpr CloudRing kCloudRings[8] = {{"level5", -1}, {"clouds1", 1}, {"level4", 1},  {"level3", -1},
                                             {"clouds2", 1}, {"level2", 1},  {"clouds3", 1}, {"level1", -1}};

// The rows of the group "clouds": 400 left of the centre, at y 450, stretched in x by
// 1.8 x scale; the backdrop "back", then each ring right above its shadow copy
// "shad_" + ring (alpha 0.4). Images from `folder` (the page folder of page 13).
void addCloudRows(SceneList& l, const std::string& folder, float centerX, float scale);
// Every ring of the table and its shadow copy spin endlessly, the first ring `first` ms
// a turn and each next one `step` ms more.
void spinCloudRings(Book& b, const ObjectRegistry& objs, double first, double step);

class Page13 : public PageTemplate {
public:
    explicit Page13(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    void part1() {}
    void part2() {}
    void part3();
    void part4();
    void part5();

    SceneList part1List() const;
    SceneList part2List() const;

    // When the fall has completed: the second scene, then the leaves go and part 4 plays.
    void fallDone();
    bool secondScene = false;  // "part2" has been built

    static constexpr double kFirstTurn = 20000;  // ms a turn of the first ring
    static constexpr double kTurnStep = 15000;   // ms more for each next ring
    static constexpr double kWings = 500;        // ms from an event of the fall to "wings"
    static constexpr double kNextPage = 1000;    // ms from part 5 to the page turn
};

}  // namespace book
