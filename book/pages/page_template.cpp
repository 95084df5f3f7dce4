#include "book/pages/page_template.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

void PageTemplate::create(const PageParams& params) {
    // A module stays loaded between visits (the about page's, for one), and each visit
    // builds it again: every build starts with fresh groups and with the lists the module
    // was made with (those its constructor filled), never with the lists of the last
    // build, which would be built a second time into the last visit's groups.
    if (!built_) {
        madeWith_ = lists;
        built_ = true;
    } else {
        lists = madeWith_;
    }
    groups = GroupTable{};
    part.clear();
    pageGroup = params.pageGroup;
    const Device& d = *book.device;
    screenHeight = d.screenHeight;
    screenWidth = d.screenWidth;
    screenTop = d.screenTop;
    screenBottom = d.screenBottom;
    screenLeft = d.screenLeft;
    screenRight = d.screenRight;
    screenCenterX = d.screenCenterX;
    screenCenterY = d.screenCenterY;
    screenSmall = d.screenSmall;
    scale = d.scale;
    folder = "pg" + (book.gal->pageCur) + "/";
    lists.try_emplace("setup");  // a page made from the template fills its lists before create

    createList("setup");

    part.push_back(guard([this] { book.plist->enable(pageGroup, true); }));
    part.push_back([] {});
}

void PageTemplate::createList(const std::string& name) {
    auto it = lists.find(name);
    if (it == lists.end()) {
        book.eng.diag.line("page template: no scene list " + name);
        return;
    }
    book.plist->createObj({.list = it->second, .group = &groups, .pageGroup = pageGroup});
}

ObjectRegistry* PageTemplate::objects() const { return &book.plist->registry(); }

ObjectRow PageTemplate::img(const std::string& name, float x, float y, float w, float h,
                            const std::string& file) const {
    return ObjectRow{.gen = "imageRect",
                     .name = name,
                     .x = x,
                     .y = y,
                     .w = w,
                     .h = h,
                     .imgFile = folder + (file.empty() ? name : file)};
}

ObjectRow PageTemplate::imgAt(const std::string& name, float x, float y, float w, float h,
                              const std::string& path) const {
    return ObjectRow{.gen = "imageRect",
                     .name = name,
                     .x = x,
                     .y = y,
                     .w = w,
                     .h = h,
                     .imgFile = path.empty() ? folder + name : path};
}

void PageTemplate::playClip(const std::string& name) const { book.gal->audio().play({.name = name}); }

}  // namespace book
