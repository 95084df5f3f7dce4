#pragma once
// The small system services on a desktop: the screen saver stands for the idle timer,
// web addresses and store pages open in the system browser. Headless, it only records.
#include <string>

#include "engine/include/engine/system.h"

namespace engine::sdl {

class DesktopSystem : public SystemServices {
public:
    explicit DesktopSystem(bool live) : live_(live) {}
    void setIdleTimer(bool screenMaySleep) override;
    void setStatusBarHidden(bool hidden) override;  // a desktop window has none: recorded only
    void openURL(const std::string& url) override;
    void showStorePage(const std::string& appId) override;
    bool live() const { return live_; }
    // The web address of a store page: numeric ids are Apple's, others Android package names.
    static std::string storeURL(const std::string& appId);
    // The per-user data folder that SDL gives the app (made when missing); empty when
    // there is none.
    static std::string documentsFolder();
    // The system's temporary folder; empty when there is none.
    static std::string temporaryFolder();

private:
    bool live_;
};

}  // namespace engine::sdl
