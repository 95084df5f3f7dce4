#pragma once
// The title page: a landscape in nine tilt-parallax layers with the three children, two
// branches that send the title creature flying across the screen, the title as a text
// image with the fins of its language, two credit lines and the play bubble that opens
// story page 1. One part: the title drops in, the frame, the bubble, the credits and the
// GUI fade in, and from 2000 ms the page takes taps and the creature makes its first
// flight. The active branch rustles every 3000 ms; each tap on it sends one more flight,
// alternating sides; the children change pose 1500 ms into every flight.
#include <map>
#include <memory>
#include <string>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"
#include "engine/include/engine/types.h"

namespace book {

class TransitionColor;

class PageTitle : public PageModule {
public:
    explicit PageTitle(Book& b);
    ~PageTitle() override;

    void create(const PageParams& params) override;
    void dispose() override {}

    // The dispatch of both branches (the tapped holder's row key `dirx` gives the side),
    // and the page's own first flight (a direction: 1 from the bottom left, -1 from the
    // bottom right). One flight at a time.
    void flyVorla(const TouchRecord& rec);
    void flyVorla(int direction);
    // The dispatch of the play bubble: on to story page 1.
    void play(const TouchRecord& rec);
    // For a control that no row wires: "bleep", then the about page ("fadeBlack" in).
    void about();

    // The colours of the page
    static constexpr engine::Color kSky{248 / 255.f, 1, 229 / 255.f, 1};
    static constexpr engine::Color kShade{0.5f, 0.5f, 0.5f, 1};

    // State
    bool flying = false;
    int pose = 1;              // the children's pose: 1 or 2
    std::string branch = "R";  // the active branch letter

    GroupPtr pageGroup{}, guiGroup{};
    GroupTable groups{};
    std::map<std::string, SceneList> lists{};
    ObjectRegistry* objects() const;          // the factory's registry
    std::unique_ptr<TransitionColor> colors;  // the colour tweens of the shadow pass

private:
    void part1();
    void fly(int d, const engine::ObjectPtr& tapped);
    void shadowPass();
    void togglePose();
    engine::ObjectPtr obj(const std::string& name) const { return objects()->get(name); }
};

}  // namespace book
