#pragma once
// What the device reports about itself, and the small system services the book asks for.
#include <string>

namespace engine {

struct DeviceProfile {
    std::string platform = "Linux";      // "iPhone OS", "Android", "Linux", "Win", "MacOS"...
    std::string model = "Desktop";       // e.g. "iPad", "KFTT", "Pixel"
    std::string environment = "device";  // "device" or "simulator"
    int pixelWidth = 2048;               // landscape: the long side
    int pixelHeight = 1536;
    float dpi = 0;                              // approximate density; 0 = unknown
    std::string imageSuffix{};                  // the display tree's own image suffix in use ("" or "@2")
    std::string orientation = "landscapeLeft";  // the landscape side the device is turned to
};

// Parses "WxH[@MODEL][:DPI]" (HEADLESS.md). The platform follows from the model:
// "iPad"/"iPhone"… are Apple, anything else given is Android; no model is the desktop.
bool parseDeviceSpec(const std::string& spec, DeviceProfile& out);

class SystemServices {
public:
    virtual ~SystemServices() = default;
    virtual void setIdleTimer(bool screenMaySleep) { idleTimerOn = screenMaySleep; }
    virtual void setStatusBarHidden(bool hidden) { statusBarHidden = hidden; }
    virtual void openURL(const std::string& url) { lastURL = url; }
    virtual void showStorePage(const std::string& appId) { lastStore = appId; }
    virtual void collectGarbage() {}
    // Observable state (headless and tests)
    bool idleTimerOn = true;
    bool statusBarHidden = false;
    std::string lastURL, lastStore;
};

}  // namespace engine
