#pragma once
// Story page 8: the machine (skeleton "9_machine2") drives in from the right edge with a
// smoke plume rising from each of its two exhausts, and stops; a small rudo stands by a
// tree. Two parts, each ended by a tap on the machine.
//
//   part 1  the machine plays "loopIN" while it and both plumes move 555 to the left over
//           3000 ms; when the machine group's move ends the machine plays "stop"
//   part 2  "grevok" plays; the machine plays "popUp" on track 1, each of its events "cPop"
//
// One scene list, "setup", built in create, then the two plumes. Every tilt layer names
// its factor (0, 0.2 against the tilt, 0.22, 0.3, 0.6); the machine and both smoke groups
// share layer 4, so the plumes follow the machine because their groups move with it.
#include <map>
#include <memory>
#include <string>

#include "book/pages/page_template.h"

namespace book {

class Page8 : public PageTemplate {
public:
    explicit Page8(Book& b);
    ~Page8() override;

    void create(const PageParams& params) override;
    void dispose() override {}

    void part1();
    void part2();

    SceneList sceneList() const;

    // Each plume's source ("R", "L") in its group's coordinates, fixed at create.
    std::map<std::string, engine::Point> sources{};

    static constexpr float kDrive = 555;  // units to the left
    static constexpr double kDriveMs = 3000;
};

}  // namespace book
