/*
 * Turns a device profile into one filled record of platform flags, screen class and landscape
 * layout. The flags come from the model name, and the screen class from them and the pixel
 * density. The layout takes the content height as its fixed measure and scales the width from the
 * pixel shape.
 */
#include "book/framework/device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "book/config.h"

namespace book {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

Device computeDevice(const engine::DeviceProfile& p) {
    Device d;
    const double longSide = std::max(p.pixelWidth, p.pixelHeight);
    // At least 1, so a missing size cannot cause a division by zero here or in scaleRatio.
    const double shortSide = std::max(1, std::min(p.pixelWidth, p.pixelHeight));
    const double r = longSide / shortSide;  // portrait height over width

    d.platformName = p.platform;
    d.isSimulator = p.environment == "simulator";
    // 2048 x 1536 gives 1.33, not tall; 1920 x 1080 gives 1.78, tall.
    d.isTall = r > 1.5;
    d.isApple = startsWith(p.model, "iP");
    d.is_iPad = d.isApple && startsWith(p.model, "iPad");
    d.is_iPadPro = d.is_iPad && longSide > 2048;
    // Everything that is not "iP" lands here, also an empty or unknown model name.
    d.isAndroid = !d.isApple;
    d.isGoogle = d.isAndroid;
    d.isKindleFire = d.isAndroid && (p.model == "Kindle Fire" || p.model == "WFJWI" || startsWith(p.model, "KF"));
    d.isNook = d.isAndroid && (startsWith(p.model, "Nook") || startsWith(p.model, "BNRV"));
    if (d.isKindleFire || d.isNook) d.isGoogle = false;

    if (d.isAndroid) {
        const double dens = p.dpi > 0 ? p.dpi : 0;
        // An unknown density gives infinite inches, so the device counts as big. At 400 dpi, 1920
        // px is 4.8 inches and counts as small.
        const double longIn = dens > 0 ? longSide / dens : std::numeric_limits<double>::infinity();
        const double shortIn = dens > 0 ? shortSide / dens : std::numeric_limits<double>::infinity();
        d.screenBig = longIn > 5 || shortIn > 5;
    } else {
        d.screenBig = d.is_iPad;
    }
    d.screenSmall = !d.screenBig;

    const ContentArea area = contentAreaFor(p);
    d.W = area.width;
    d.H = area.height;
    d.pixelHeight = shortSide;
    d.pixelWidth = longSide;
    d.screenHeight = d.H;
    // With a content height of 1536 and 1920 x 1080 pixels, the ratio is 1.422 and the screen
    // width 2730.67.
    d.scaleRatio = d.screenHeight / d.pixelHeight;
    d.screenWidth = d.pixelWidth * d.scaleRatio;
    d.screenTop = d.H - d.screenHeight;
    d.screenBottom = d.H;
    d.screenLeft = 0;
    d.screenRight = d.screenWidth + d.screenLeft;
    d.screenCenterX = d.screenWidth / 2 + d.screenLeft;
    d.screenCenterY = d.screenHeight / 2;
    d.quarterX = d.screenWidth / 4;
    d.quarterY = d.screenHeight / 4;
    // Points 1 to 4 are the quarter points: upper left, upper right, lower left, lower right.
    d.x1 = d.screenLeft + d.quarterX;
    d.y1 = d.quarterY;
    d.x2 = d.screenLeft + 3 * d.quarterX;
    d.y2 = d.quarterY;
    d.x3 = d.screenLeft + d.quarterX;
    d.y3 = 3 * d.quarterY;
    d.x4 = d.screenLeft + 3 * d.quarterX;
    d.y4 = 3 * d.quarterY;
    // For a width of 2730.67 this is floor(99.8) = 99; a screen narrower than 2048 gives a
    // negative value.
    d.slideX = std::floor((d.screenWidth - 2048) / 6.84);
    d.xRatio = d.screenWidth / d.screenHeight;
    d.yRatio = d.screenHeight / d.screenWidth;
    d.scale = d.screenWidth / 2048;
    return d;
}

}  // namespace book
