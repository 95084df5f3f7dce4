#pragma once
// The skeleton every page module follows: the set-up all pages share, one scene list
// ("setup", empty here) built at once, and two parts. Part 1 switches the page's touch
// on again; part 2 does nothing. It has no page-table entry and no request leads to it.
//
// A page fills the lists of a visit after PageTemplate::create (which starts every build
// with fresh groups and lists); lists filled in the page's constructor belong to the
// module and are built at every visit.
#include <map>
#include <memory>
#include <string>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"
#include "engine/include/engine/types.h"

namespace book {

class PageTemplate : public PageModule {
public:
    explicit PageTemplate(Book& b) : PageModule(b) {}

    void create(const PageParams& params) override;
    void dispose() override {}

    // Builds the scene list of that name into the page group and the group table, and
    // keeps the registry it returns as the page's objects.
    void createList(const std::string& name);
    // The page's objects: the registry of the factory (null without a factory).
    ObjectRegistry* objects() const;

    // An image row: the page folder's picture `file`, or the one named like the row.
    ObjectRow img(const std::string& name, float x, float y, float w, float h, const std::string& file = {}) const;
    // An image row: the picture at `path` under the asset root, or the page folder's
    // picture named like the row when no path is given.
    ObjectRow imgAt(const std::string& name, float x, float y, float w, float h, const std::string& path = {}) const;
    // Plays the sound of that name through the audio player, when the book has one.
    void playClip(const std::string& name) const;

    // What the page builds with
    GroupPtr pageGroup;
    double screenHeight = 1536, screenWidth = 2048, screenTop = 0, screenBottom = 1536;
    double screenLeft = 0, screenRight = 2048, screenCenterX = 1024, screenCenterY = 768;
    bool screenSmall = false;
    double scale = 1;
    engine::Color white{1, 1, 1, 1};
    engine::Color invisible{1, 1, 1, 0.01f};
    engine::Color black{0, 0, 0, 1};
    GroupTable groups;
    std::string folder;  // "pg" + pageCur + "/"
    std::map<std::string, SceneList> lists;

private:
    std::map<std::string, SceneList> madeWith_;  // the lists before the first build
    bool built_ = false;
};

}  // namespace book
