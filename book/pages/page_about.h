#pragma once
// The about page: a vertical scroll view over five sections stacked one below the other
// (introduction, features, the creature, credits, makers and funders) above a layer of
// soft glows that moves at half the speed of the scrolled content. Touches on the scroll
// view count as hits, so they never sound "miss". The navigation button is the page's
// exit (back to the page the about page was opened from).
//
// The page keeps an empty group "gate" for the parental-gate overlay, which it loads,
// and offers three links that no control calls: two store pop-ups and the maker's web
// site, opened through the engine's system services.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/types.h"

namespace engine {
class ScrollView;
}

namespace book {

class OverlayPgate;
struct Device;

// Another app of the maker, for the platform's store pop-up.
struct StoreLink {
    std::string iOSAppId{};                             // the Apple store id
    std::string androidAppPackageName{};                // the Android package
    std::vector<std::string> supportedAndroidStores{};  // "google", "amazon", "nook"
};

class PageAbout : public PageModule {
public:
    explicit PageAbout(Book& b);
    ~PageAbout() override;

    void create(const PageParams& params) override;
    // Removes the per-frame listener; the overlay stops listening.
    void dispose() override;

    // The links (no control calls them).
    void tolven();
    void pembrill();
    void website();
    // The store page id a pop-up opens on this device: the Apple id on Apple devices, the
    // package on Android when the device's store carries the app; nothing otherwise.
    static std::optional<std::string> storeId(const StoreLink& app, const Device& d);

    StoreLink tolvenApp{.iOSAppId = "000000001",
                        .androidAppPackageName = "org.orbelune.tolven",
                        .supportedAndroidStores = {"google", "amazon"}};
    StoreLink pembrillApp{.iOSAppId = "000000002",
                          .androidAppPackageName = "org.orbelune.pembrill",
                          .supportedAndroidStores = {"google", "amazon", "nook"}};
    std::string webAddress = "https://orbelune.example/";

    // The colours of the page
    static constexpr engine::Color kBackground{43 / 255.f, 136 / 255.f, 93 / 255.f, 1};
    static constexpr engine::Color kGlow{103 / 255.f, 180 / 255.f, 81 / 255.f, 1};
    static constexpr engine::Color kStripe{34 / 255.f, 124 / 255.f, 82 / 255.f, 0.7f};
    static constexpr engine::Color kLogo2{16 / 255.f, 51 / 255.f, 17 / 255.f, 1};
    static constexpr engine::Color kNames{112 / 255.f, 201 / 255.f, 98 / 255.f, 1};

    // Stacks the children of a group one below the other from startY: each is re-anchored
    // in place at its top centre; the gap before a child is its row's `yDiff`, else gap.
    // Works in the group's own coordinates, so the gaps hold whatever the group's place.
    static void stack(engine::Group& g, float gap, float startY);
    // An object's box in its parent's coordinates.
    static engine::Bounds boundsInParent(const engine::DisplayObject& o);

    GroupPtr pageGroup{};
    GroupTable groups{};
    std::map<std::string, SceneList> lists{};
    ObjectRegistry* objects() const;  // the factory's registry
    std::weak_ptr<engine::ScrollView> scrollView{};
    engine::ListenerId frameListener = 0;  // the glows follow the content; 0 when none
    std::shared_ptr<OverlayPgate> gate{};  // loaded with the page; nothing opens it
    int builds = 0;                        // how many times the loaded module was built

private:
    void openStore(const StoreLink& app);
};

}  // namespace book
