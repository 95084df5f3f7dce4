#pragma once
// Story page 4. The scene starts shifted out of place and settles in part 2 like a
// camera tilting down; in part 2 the child "tesk" (a skeleton) flaps, calls and warns
// at cue times that follow the narration, and "rudo" tilts his head; in part 3 "rudo"
// changes pose. Every part ends with a tap on the background.
//
// Three parts; the page table names "fadeBlack" both ways.
#include <array>
#include <string>

#include "book/pages/page_template.h"

namespace book {

class Page4 : public PageTemplate {
public:
    explicit Page4(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // The cue times of part 2 in ms (each fires 1000 ms later, counted from the start
    // of the part): per language, or the list for narration off.
    static std::array<double, 3> cueList(const std::string& lang, bool voOn);

    // The groups that start out of place, in order.
    static constexpr std::array<const char*, 7> kShiftList{"bg2", "bg1", "mid", "fore", "mirel", "tesk", "rudo"};

private:
    void buildLists();
    void shift();
    void part1();
    void part2();
    void part3();
};

}  // namespace book
