#pragma once
// Page transitions: the out half on the page being left (its callBack swaps the scenes),
// the in half on the page that arrives.
//
// STAND-IN: the kinds' timing, hand-over fields and callBack contract with a plain cover
// fade for every kind that has a duration (no camera zoom, iris mask or screen capture).
// The page-transition module replaces this file.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "book/pages/page_module.h"
#include "engine/display.h"

namespace book {

class Book;

struct PageTranOptions {
    GroupPtr tranGroup{};
    GroupPtr pageGroup{};
    GroupPtr textGroup{};
    GroupPtr guiGroup{};                    // accepted, not used
    std::function<void()> callBack{};       // out half: called once when it has finished
    std::optional<std::string> tranType{};  // "in" for the in half
    std::optional<std::string> tranOut{};   // replaces the page table's kind of this half
    std::optional<std::string> tranIn{};    // kept in gal for the coming in half
};

struct TranKind {
    double time = 0;
    bool fadeBlack = false, dissolve = false, iris = false, camera = false, tranOff = false, none = false;
    engine::Color clr{0, 0, 0, 1};
};

class PageTran {
public:
    explicit PageTran(Book& b);
    void create(const PageTranOptions& opts);  // `new`
    static std::optional<TranKind> kind(const std::string& name);
    std::shared_ptr<engine::RectObject> cover() const { return cover_.lock(); }

private:
    Book& book_;
    std::weak_ptr<engine::RectObject> cover_;
};

}  // namespace book
