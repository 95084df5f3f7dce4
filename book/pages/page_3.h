#pragma once
// Story page 3: a still landscape in eight tilt layers, in which the three children
// change their poses from part to part by cross-fades. Every part ends with a tap on
// the sky; all the page's sound comes from its music script.
//
// Three parts; the page table names "iris" in and "fadeBlack" out.
#include "book/pages/page_template.h"

namespace book {

class Page3 : public PageTemplate {
public:
    explicit Page3(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // Fades every child from pose `from` to pose from + 1 (1000 ms, linear).
    void crossFade(int from);

    static constexpr const char* kChildren[3] = {"mirel", "tesk", "rudo"};

private:
    void buildLists();
};

}  // namespace book
