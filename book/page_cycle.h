#pragma once
// Start-up and the page cycle: two engine scenes, "scene_1" and "scene_2", used in turn;
// changePage leaves the current page through the out half of a transition and swaps
// scenes; the new scene's create builds the page, its show starts it; partPlay plays
// the page's parts one after another and turns the page after the last.
#include <memory>
#include <optional>
#include <string>

#include "book/framework/gal.h"
#include "book/framework/page_module.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scenes.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

class PageCycle final : public PageFlow {
public:
    explicit PageCycle(Book& b);
    ~PageCycle();
    PageCycle(const PageCycle&) = delete;
    PageCycle& operator=(const PageCycle&) = delete;

    // Start-up steps after the modules are made (Book::start runs the whole order).
    void createPersistentGroups();  // "guiGroup", then "tranGroup", on the stage
    void installOrientationWatcher();

    void changePage(PageChangeRequest request = {}) override;
    void partPlay(PartArg arg = {}) override;
    void goScene(const std::string& name) override;
    void newPageScene(const std::string& name);

    // The orientation the system reports is eng.device.orientation; the watcher copies a
    // landscape one into gal each frame. This sets it (as the platform or a script would).
    void reportOrientation(const std::string& o);

    // State
    GroupPtr pageGroup() const { return pageGroup_; }  // the groups the latest scene factory made
    GroupPtr textGroup() const { return textGroup_; }
    GroupPtr guiGroup() const { return guiGroup_; }
    GroupPtr tranGroup() const { return tranGroup_; }
    PageModulePtr page() const { return page_; }  // none between dispose and create
    int partCounter() const { return partCounter_; }
    const std::string& textLang() const { return textLang_; }
    void setTextLang(const std::string& l) { textLang_ = l; }
    const std::string& currentScene() const { return currentScene_; }
    // A page change is under way: from changePage until the new page has shown.
    bool changing() const override { return changing_; }
    // The page has shown but its in half has not started yet (the 1 ms after its show,
    // unless the out half was "tranOff"). A changePage then drops that in half.
    bool inHalfPending() const { return inHalfPending_; }

private:
    void onSceneEvent(const std::string& name, const engine::SceneEvent& e);
    void disposeScene();
    void createScene(const engine::SceneEvent& e);
    void showScene(const std::string& name);
    void startInHalf();
    void dropPendingShow();
    std::optional<PageId> nextPage(const std::optional<PageId>& requested);

    Book& book_;
    PageModulePtr page_;
    int partCounter_ = 0;
    GroupPtr pageGroup_, textGroup_, guiGroup_, tranGroup_;
    std::string textLang_ = "en";
    std::string currentScene_;
    bool changing_ = false;
    bool inHalfPending_ = false;
    uint64_t showSerial_ = 0;
    engine::Scope scope_;  // the cycle's timers and listeners end with it
};

}  // namespace book
