#pragma once
// Story page 18: the drag game. The page opens looking up at a treetop while grevok and
// his chopper cross the sky; the camera pans down the tree to mirel and tesk, and three
// pieces of moss pop in, which the reader drags onto three invisible spots on the tree.
//
//   part 1  the group "grevok" crosses the sky
//   part 2  the camera pans down the tree (the narration's end plays part 3 at once)
//   part 3  the game: each piece ("moss1" .. "moss3") bobs until it is dragged; dropped on
//           its own hotspot ("hotspot" + id) it settles there, elsewhere it goes back to
//           where it popped in; the third placement turns the page 1000 ms later
//
// One scene list, "setup", built in create. Eight tilt layers under the limit 0.2; the
// tree, the hotspots and the moss share layer 8, so pieces and spots move together.
#include <map>
#include <string>

#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Page18 : public PageTemplate {
public:
    explicit Page18(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the pieces' listeners go with their objects

    void part1();  // grevok crosses
    void part2();  // the pan down the tree
    void part3();  // the drag game

    // A piece's endless pulse (`bob`).
    void bob(const engine::ObjectPtr& piece);
    // The touch listener of a piece: answers every phase and always takes the touch.
    bool onPieceTouch(const std::string& name, const engine::TouchEvent& e);

    SceneList sceneList() const;

    // Drag state of one piece.
    struct Drag {
        bool isFocus = false;  // the piece holds the touch focus
        float x0 = 0, y0 = 0;  // finger minus piece at the start of the drag
    };
    std::map<std::string, Drag> drag;
    int count = 0;  // placements, never lowered

    static constexpr float kLowered = 1520;  // how far the pan travels
    static constexpr double kCross = 7000;   // ms of grevok's crossing
    static constexpr double kPan = 2000;     // ms of the pan
    static constexpr double kPop = 1000;     // ms of a piece's pop-in
    static constexpr double kSettle = 250;   // ms of a placement or a return
    static constexpr double kTurn = 1000;    // ms from the third placement to the page change
    static constexpr float kHeld = 1.4f;     // a touched piece's scale
};

}  // namespace book
