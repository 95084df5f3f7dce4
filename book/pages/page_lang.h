#pragma once
// The language page, the first page of every launch: over the launch picture two
// bubbles, English and French. A tap on one plays "pop1", lights its glow, sets the
// book's language and leads through a fade to white to the logo page. The first tap
// switches the page's touch off, so a second one does nothing.
#include <map>
#include <memory>
#include <string>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"
#include "engine/include/engine/types.h"

namespace book {

class PageLang : public PageModule {
public:
    explicit PageLang(Book& b) : PageModule(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // The dispatch of both bubbles: reads the tapped bubble's tag ("en" or "fr").
    void go(const TouchRecord& rec);

    // The launch picture for this display: "Launch@2x.png" when the display uses the
    // large image set, else "Launch.png" (at the root of the assets).
    std::string launchFile() const;

    GroupPtr pageGroup{};
    GroupTable groups{};
    std::map<std::string, SceneList> lists{};
    // The page's objects: the factory's registry (null without a factory).
    ObjectRegistry* objects() const;
    std::shared_ptr<engine::ImageObject> launch{};
    bool chosen = false;  // a bubble has been tapped
};

}  // namespace book
