#pragma once
// The logo page: the maker's animated logo seen through a camera viewfinder that snaps
// and flashes at every event of the logo's main sequence; 2000 ms after that sequence
// has completed the book turns to the title page (white fade out, camera-white in).
// It takes no touch.
#include <map>
#include <memory>
#include <string>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"

namespace book {

class PageLogo : public PageModule {
public:
    explicit PageLogo(Book& b) : PageModule(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // Part 1: the viewfinder zooms in, the logo plays ("logo_" + language on track 0,
    // "logo" on track 1) and shows 100 ms later.
    void runLogo();
    // At every event of "logo" on track 1: the viewfinder snaps and the screen flashes.
    void snap();
    // When "logo" on track 1 has completed: the title page, 2000 ms later.
    void logoDone();

    // "fr" when the book reads French, else "en".
    std::string logoLang() const;

    GroupPtr pageGroup{};
    GroupTable groups{};
    std::map<std::string, SceneList> lists{};
    // The page's objects: the factory's registry (null without a factory).
    ObjectRegistry* objects() const;
};

}  // namespace book
