#pragma once
// Page transitions. A change of page has two halves:
//   - the out half, started by changePage on the page being left; when it has finished
//     it calls its callBack (which swaps the scenes) once;
//   - the in half (tranType "in"), started by the new scene's show on the page that
//     arrives.
// Each half plays one kind of the kind table. The page table gives every page an in
// and an out kind; a caller of changePage may replace either. The halves hand state to
// each other through three fields of gal: tranIn (a kind for the coming in half),
// tranOff (the out half was "tranOff": the in half starts without waiting) and
// dissFrame (the screen capture of a dissolve, faded out by the next half).
//
//     book.page_tran->create({.tranGroup = tranGroup, .pageGroup = pg, .textGroup = tg,
//                             .callBack = [&] { goScene(next); }, .tranIn = "fadeBlack"});
//     book.page_tran->create({.tranGroup = tranGroup, .pageGroup = pg, .textGroup = tg,
//                             .tranType = "in"});
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_module.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/tweens.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;

struct PageTranOptions {
    GroupPtr tranGroup{};                   // the persistent group of the cover and the iris
    GroupPtr pageGroup{};                   // the page group of the page in transition
    GroupPtr textGroup{};                   // the text group of the page in transition
    GroupPtr guiGroup{};                    // accepted, not used
    std::function<void()> callBack{};       // out half: called once when it has finished
    std::optional<std::string> tranType{};  // "in" for the in half; nothing for the out half
    std::optional<std::string> tranOut{};   // replaces the page table's kind of this half
    std::optional<std::string> tranIn{};    // kept in gal for the coming in half
};

// One record of the kind table.
struct TranKind {
    double time = 0;                // ms
    float zoom = 0;                 // camera: scale added per layer number
    std::optional<float> x{}, y{};  // camera: where the layers move to
    std::string ease{};             // no kind sets it
    std::optional<float> alpha{};   // no kind sets it
    bool useAccel = false;          // camera: the tilt layers are the layers
    engine::Color clr{0, 0, 0, 1};  // cover and background colour
    bool fadeBlack = false;         // a cover fade in clr (white as well as black)
    bool dissolve = false;
    bool iris = false;
    bool camera = false;
    bool tranOff = false;
    bool none = false;
};

class PageTran {
public:
    explicit PageTran(Book& b);
    ~PageTran();
    PageTran(const PageTran&) = delete;
    PageTran& operator=(const PageTran&) = delete;

    // `new`: runs one half. Kinds without duration ("tranOff", "none") call callBack
    // before this returns.
    void create(const PageTranOptions& opts);

    // The kind table, by name ("tranOff", "none", "camWhite", "camBlack", "camBlackOut",
    // "iris", "dissolve", "fadeBlack", "zoomFlat", "fadeWhite").
    const std::map<std::string, TranKind>& kinds() const { return kinds_; }
    const TranKind* kind(const std::string& name) const;

    // The full-screen cover, made by the first create in that call's tranGroup.
    std::shared_ptr<engine::RectObject> cover() const { return cover_.lock(); }
    // The iris rectangle of the running iris half, if any.
    std::shared_ptr<engine::RectObject> irisRect() const { return iris_.lock(); }

private:
    struct Half;  // the state of one running half (its callBack and whether it finished)

    void finish(const std::shared_ptr<Half>& h);
    void fadeCapture();
    void runDissolve(const std::shared_ptr<Half>& h);
    void runFadeBlack(const std::shared_ptr<Half>& h, const TranKind& k);
    void runIris(const std::shared_ptr<Half>& h, const PageTranOptions& o);
    void runCamera(const std::shared_ptr<Half>& h, const TranKind& k, const GroupPtr& pageGroup);
    std::vector<GroupPtr> cameraLayers(const TranKind& k, const GroupPtr& pageGroup) const;

    // A linear alpha fade through the animation presets, stashed under the tag.
    void fade(const engine::ObjectPtr& obj, float alpha, double time, const std::string& tag,
              std::function<void()> onComplete);
    // A value run from start to done over 1000 ms, handed to callBack every frame.
    void tether(float start, float done, std::function<void(float)> callBack, std::function<void()> onComplete);

    Book& book_;
    std::map<std::string, TranKind> kinds_;
    std::weak_ptr<engine::RectObject> cover_;
    std::weak_ptr<engine::RectObject> iris_;
    std::weak_ptr<engine::DisplayObject> captureFaded_;  // the capture of the latest fade
    engine::TweenHandle captureFade_{};
    std::vector<std::weak_ptr<engine::DisplayObject>> captures_;  // every capture made, while on the stage
    engine::Scope scope_;                                         // what the module starts ends with it
};

}  // namespace book
