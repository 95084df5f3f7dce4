#pragma once
// Story page 5: a landscape in three tilt layers, in which the tree and the child also
// grow as the device tilts one way (scale 1 level or tilted the other way, up to 1.3).
// Its one part ends with a tap on the sky.
//
// One part; the page table names "fadeBlack" in and "dissolve" out.
#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Page5 : public PageTemplate {
public:
    explicit Page5(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override;

    // The scale of the tree and the child for a tilt reading of the factory.
    static float growth(double accelData);

    bool listening() const { return accelListener_ != 0; }

private:
    void buildLists();
    void onAccel();

    engine::ListenerId accelListener_ = 0;
};

}  // namespace book
