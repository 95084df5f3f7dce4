#pragma once
// Story page 2. It opens on the weta's album card where story page 1 left it, swaps it
// for the card of a mystery creature whose icon pulses like a sonar, zooms out of a
// bubble into a landscape with the child, and ends by bursting the bubble and flashing
// the screen sky blue.
//
// Five parts: part 2 plays part 3 by itself, part 5 turns the page when the sky-blue
// flash has faded. The page table names "tranOff" in and "none" out.
#include <optional>
#include <string>

#include "book/framework/animpresets.h"
#include "book/pages/page_template.h"

namespace book {

class Page2 : public PageTemplate {
public:
    explicit Page2(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // The sonar pulse runs while this is set (from the build to part 5).
    bool pulsing() const { return pulse_; }
    int pings() const { return pings_; }

private:
    void buildLists();
    void part1();
    void part2();
    void part3();
    void part4();
    void part5();
    void ping();
    void bob(const engine::ObjectPtr& bub);

    engine::ObjectPtr obj(const std::string& name) const;
    void play(const std::string& clip, std::optional<double> vol = std::nullopt);
    void tween(TweenParams p);
    bool fromPage1() const;

    bool pulse_ = true;
    int pings_ = 0;
};

}  // namespace book
