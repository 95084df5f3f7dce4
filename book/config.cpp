/*
 * Fits the content area to the display's aspect ratio, then chooses the image set by the display
 * pixels each content unit gets.
 */
#include "book/config.h"

#include <algorithm>
#include <cmath>

namespace book {

ContentArea contentAreaFor(const engine::DeviceProfile& p) {
    const double longSide = std::max(p.pixelWidth, p.pixelHeight);
    const double shortSide = std::max(1, std::min(p.pixelWidth, p.pixelHeight));
    const double r = longSide / shortSide;
    ContentArea a;
    // With positive sides r is at least 1, so the height is 1536; 1920x1080 gives a width of 2730.
    a.height = r > 0.5 ? 1536 : std::floor(2048 / r);
    a.width = r < 0.5 ? 2048 : std::floor(1536 * r);
    return a;
}

double Config::displayScale(const engine::DeviceProfile& p) const {
    const double longSide = std::max(p.pixelWidth, p.pixelHeight);
    const double shortSide = std::max(1, std::min(p.pixelWidth, p.pixelHeight));
    // The smaller ratio keeps the whole content visible on both axes.
    return std::min(longSide / content.width, shortSide / content.height);
}

std::string Config::displayImageSuffix(const engine::DeviceProfile& p) const {
    const double s = displayScale(p);
    std::string suffix = imageSets[0].suffix;
    double best = -1;
    // The highest threshold reached wins, whatever the order of the sets: 1024x768 scales at 0.5,
    // below 0.51, and takes "@2".
    for (const ImageSet& set : imageSets)
        if (s >= set.fromScale && set.fromScale > best) {
            best = set.fromScale;
            suffix = set.suffix;
        }
    return suffix;
}

Config computeConfig(const engine::DeviceProfile& p) {
    Config c;
    c.content = contentAreaFor(p);
    return c;
}

}  // namespace book
