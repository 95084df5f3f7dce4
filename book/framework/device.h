#pragma once
// The device metrics: computed once from what the display and the system report, and
// never changed afterwards (turning the device over changes no metric).
#include <string>

#include "engine/include/engine/system.h"

namespace book {

struct Device {
    // Platform flags
    std::string platformName{};
    bool isSimulator = false;
    bool isTall = false;   // long side / short side > 1.5
    bool isApple = false;  // model begins with "iP"
    bool is_iPad = false;
    bool is_iPadPro = false;  // an iPad whose long side exceeds 2048 px
    bool isAndroid = false;   // model does not begin with "iP"
    bool isGoogle = false;    // Android, but neither Kindle Fire nor Nook
    bool isKindleFire = false;
    bool isNook = false;
    // Screen class: exactly one is true
    bool screenBig = false;
    bool screenSmall = false;

    // Content area (page scripts know these as _W and _H)
    double W = 2048;  // content width: the landscape long side
    double H = 1536;  // content height

    double pixelHeight = 1536;  // landscape height in pixels (the short side)
    double pixelWidth = 2048;   // landscape width in pixels (the long side)
    double scaleRatio = 1;      // content units per pixel

    // The landscape screen box in content units
    double screenHeight = 1536;
    double screenWidth = 2048;  // with its fraction
    double screenTop = 0;
    double screenBottom = 1536;
    double screenLeft = 0;
    double screenRight = 2048;
    double screenCenterX = 1024;
    double screenCenterY = 768;
    double quarterX = 512, quarterY = 384;
    double x1 = 512, y1 = 384;
    double x2 = 1536, y2 = 384;
    double x3 = 512, y3 = 1152;
    double x4 = 1536, y4 = 1152;
    double slideX = 0;
    double xRatio = 4.0 / 3.0;
    double yRatio = 0.75;
    double scale = 1;  // screenWidth / 2048

    // GUI scale factor of the page map and the settings menu: 1 when scale is 1,
    // else scale x 1.1.
    double guiScale() const { return scale == 1 ? 1.0 : scale * 1.1; }
};

// Computes the record from the device profile (the display in landscape, model, density).
Device computeDevice(const engine::DeviceProfile& p);

}  // namespace book
