/*
 * Carries out system requests on a desktop through SDL and the standard library. The request
 * methods first pass the call to SystemServices, then touch the real desktop only where live_ is
 * set; the folder queries do not depend on it.
 */
#include "engine/sdl/sdl_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine::sdl {

void DesktopSystem::setIdleTimer(bool screenMaySleep) {
    SystemServices::setIdleTimer(screenMaySleep);
    if (!live_) return;
    if (screenMaySleep) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void DesktopSystem::setStatusBarHidden(bool hidden) { SystemServices::setStatusBarHidden(hidden); }

void DesktopSystem::openURL(const std::string& url) {
    SystemServices::openURL(url);
    if (live_ && !url.empty()) SDL_OpenURL(url.c_str());
}

std::string DesktopSystem::storeURL(const std::string& appId) {
    std::string id = appId;
    // "id123456" and "123456" both lead to the App Store. Anything not all digits goes to Google
    // Play with appId unstripped, so "idle.game" keeps its first two letters.
    if (id.rfind("id", 0) == 0) id = id.substr(2);
    bool numeric = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
    if (numeric) return "https://apps.apple.com/app/id" + id;
    return "https://play.google.com/store/apps/details?id=" + appId;
}

std::string DesktopSystem::documentsFolder() {
    char* p = SDL_GetPrefPath("", "orbelune");
    if (!p) return {};
    std::string dir = p;
    // SDL allocated the path, so it is freed once copied.
    SDL_free(p);
    return dir;
}

std::string DesktopSystem::temporaryFolder() {
    // The error_code overload reports failure without throwing; the caller gets an empty string.
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::string() : p.string();
}

void DesktopSystem::showStorePage(const std::string& appId) {
    SystemServices::showStorePage(appId);
    if (live_ && !appId.empty()) SDL_OpenURL(storeURL(appId).c_str());
}

}  // namespace engine::sdl
