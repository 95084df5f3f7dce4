#pragma once
// Story page 16: the three children by an old tree. They change pose once, and at the
// end a cloud of dust fills the screen piece by piece; page 17 opens on the same cloud.
//
//   part 1  nothing of its own (the narration's end arms "sky")
//   part 2  the pose change: every first pose fades out, every second pose in
//   part 3  nothing of its own (the narration's end plays part 4 at once)
//   part 4  the dust cloud grows in; its grey back's fade turns the page after 1000 ms
//
// One scene list, "setup", built in create. Six tilt layers under the limit 0.2: the
// back layer moves against the tilt; the dust cloud (layer 6) keeps still.
#include "book/pages/page_template.h"

namespace book {

class Page16 : public PageTemplate {
public:
    explicit Page16(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}  // the page adds no listener

    void part2();  // the pose change
    void part4();  // the dust cloud

    SceneList sceneList() const;

    static constexpr double kPoseTime = 500;     // ms of each pose fade
    static constexpr double kPieceTime = 500;    // ms of each cloud piece's growth
    static constexpr double kPieceStagger = 50;  // ms between pieces
    static constexpr double kBackTime = 1000;    // ms of the grey back's fade; then the page turns
};

}  // namespace book
