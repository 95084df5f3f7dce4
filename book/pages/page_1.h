#pragma once
// Story page 1. Scene one: a big weta looms in a trembling landscape under a swirling
// sky; the tap on the weta moves the camera back into scene two, where the child stands
// among three critters (a worm, a slug and a small weta). A tap on a critter turns the
// child towards it with a flash and "camera"; once the narration of the part has ended
// (the page table's `rudo` flag) that tap also plays the next part. The last part covers
// the scene in white and slides in the weta's album card, which story page 2 shows in
// the same place.
//
// Four parts; the page table names "tranOff" both ways, so the page makes its own
// entrance by zooming the whole scene in from ten times its size.
#include <string>
#include <variant>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Page1 : public PageTemplate {
public:
    explicit Page1(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override;

    // The pose handler: the dispatch of the three critter rows (a TouchRecord), and
    // called with "idle" once the camera move has ended.
    using PoseArg = std::variant<std::string, TouchRecord>;
    void rudoPose(const PoseArg& arg);

    // The critters whose taps the page answers.
    static bool isCritter(const std::string& name) { return name == "worm" || name == "slug" || name == "weta_small"; }

    // Observable state
    bool swirling() const { return swirlListener_ != 0; }
    bool cameraMoved() const { return cameraMoved_; }
    const std::string& touched() const { return touched_; }

private:
    void buildLists();
    void part1();
    void part2();
    void cameraMove();
    void afterMoves();
    void showPose(const std::string& pose);
    void poseEnded(const std::string& pose);
    void enableCritters(bool on);
    void part4();
    void slideCardIn();

    engine::ObjectPtr obj(const std::string& name) const;
    void play(const std::string& clip);

    engine::ListenerId swirlListener_ = 0;
    bool cameraMoved_ = false;
    std::string touched_{};
    // Noted at the start of part 2
    float rudo2X_ = 0, wetaSmallX_ = 0, wetaSmallY_ = 0;
};

}  // namespace book
