#pragma once
// Build settings: the content area, scaling, frame rate, the two image sets and the
// application's metadata. The engine reads them before the book starts; the book never
// does.
#include <string>

#include "engine/include/engine/system.h"

namespace book {

struct ContentArea {
    double width = 2048;   // the long side in landscape
    double height = 1536;  // the short side
};

// With r = long side / short side of the display in pixels: the short side is 1536
// when r > 0.5, else floor(2048 / r); the long side is 2048 when r < 0.5, else
// floor(1536 x r).
ContentArea contentAreaFor(const engine::DeviceProfile& p);

struct ImageSet {
    std::string suffix{};
    double fromScale = 0;  // pixels per content unit from which the set is used
};

struct Config {
    ContentArea content{};
    std::string scaling = "letterbox";
    int fps = 60;
    ImageSet imageSets[2] = {{.suffix = "@2", .fromScale = 0}, {.suffix = "", .fromScale = 0.51}};
    std::string appName = "Orbelune";
    std::string version = "1.6";
    std::string mode = "release";
    std::string packageId = "org.orbelune.book";
    int build = 16;

    // Pixels per content unit at which the display shows the content (letterbox).
    double displayScale(const engine::DeviceProfile& p) const;
    // The image suffix the display itself applies: "@2" below 0.51 pixels per unit, else "".
    std::string displayImageSuffix(const engine::DeviceProfile& p) const;
};

Config computeConfig(const engine::DeviceProfile& p);

}  // namespace book
