// Device metrics and build settings.
#include <cmath>

#include <gtest/gtest.h>

#include "book/config.h"
#include "book/framework/device.h"
#include "engine/include/engine/system.h"

namespace book {
namespace {

// Reads a spec made of pixel size, model and, after a colon, an optional density. A spec that
// cannot be parsed marks the test as failed, but the profile is still returned and the test goes
// on.
engine::DeviceProfile profile(const std::string& spec) {
    engine::DeviceProfile p;
    EXPECT_TRUE(engine::parseDeviceSpec(spec, p)) << spec;
    return p;
}

struct BoxCase {
    std::string spec;
    double screenWidth;
    // The content area has whole units, so this is the screen width rounded down: 2730.67 becomes
    // 2730.
    double contentWidth;
    double scale;
    double slideX;
};

// Cases print by name in test logs.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.spec; }

class DeviceBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DeviceBox, ScreenBoxFollowsTheDisplay) {
    const BoxCase& c = GetParam();
    const Device d = computeDevice(profile(c.spec));
    EXPECT_DOUBLE_EQ(d.screenWidth, c.screenWidth);
    EXPECT_DOUBLE_EQ(d.W, c.contentWidth);
    EXPECT_DOUBLE_EQ(d.H, 1536);
    EXPECT_DOUBLE_EQ(d.screenHeight, 1536);
    // The cases write the scale with four decimals, so it is compared with a tolerance while the
    // other values must match exactly.
    EXPECT_NEAR(d.scale, c.scale, 1e-4);
    EXPECT_DOUBLE_EQ(d.slideX, c.slideX);
    EXPECT_DOUBLE_EQ(d.screenRight, d.screenWidth);
    EXPECT_DOUBLE_EQ(d.screenCenterX, d.screenWidth / 2);
    EXPECT_DOUBLE_EQ(d.screenCenterY, 768);
    // x4 and y4 mark three quarters of the screen: 3 * 1536 / 4 is 1152.
    EXPECT_DOUBLE_EQ(d.x4, 3 * d.screenWidth / 4);
    EXPECT_DOUBLE_EQ(d.y4, 1152);
    // The content area is also worked out by a separate function from the same profile. The two
    // must agree on the size.
    const ContentArea a = contentAreaFor(profile(c.spec));
    EXPECT_DOUBLE_EQ(a.width, c.contentWidth);
    EXPECT_DOUBLE_EQ(a.height, 1536);
}

// The height is fixed at 1536 and the width follows the shape of the display, so both 4:3 sizes
// give the same box. For 1920x1080 the width is 1536 * 16 / 9 = 2730.67, the scale 2730.67 / 2048
// = 1.3333, and slideX the extra 682.67 / 6.84 rounded down to 99. For 2732x2048 the width is
// 2049, one unit extra, so slideX is 0.
INSTANTIATE_TEST_SUITE_P(
    Displays, DeviceBox,
    ::testing::Values(BoxCase{"2048x1536@iPad", 2048, 2048, 1, 0}, BoxCase{"1024x768@iPad", 2048, 2048, 1, 0},
                      BoxCase{"1920x1080@Pixel:420", 1536.0 * 16 / 9, std::floor(1536.0 * 16 / 9), 1.3333, 99},
                      BoxCase{"2732x2048@iPad", 2732 * 1536.0 / 2048, std::floor(1536.0 * 2732 / 2048),
                              2732 * 1536.0 / 2048 / 2048, std::floor((2732 * 1536.0 / 2048 - 2048) / 6.84)}));

struct FlagCase {
    std::string spec;
    // The cases fill these by position, so their order must match the column heads in the table
    // below.
    bool isApple, is_iPad, is_iPadPro, isAndroid, isGoogle, isKindleFire, isNook, screenBig;
};

// Cases print by name in test logs.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.spec; }

class DeviceFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(DeviceFlags, PlatformAndScreenClass) {
    const FlagCase& c = GetParam();
    const Device d = computeDevice(profile(c.spec));
    EXPECT_EQ(d.isApple, c.isApple);
    EXPECT_EQ(d.is_iPad, c.is_iPad);
    EXPECT_EQ(d.is_iPadPro, c.is_iPadPro);
    EXPECT_EQ(d.isAndroid, c.isAndroid);
    EXPECT_EQ(d.isGoogle, c.isGoogle);
    EXPECT_EQ(d.isKindleFire, c.isKindleFire);
    EXPECT_EQ(d.isNook, c.isNook);
    EXPECT_EQ(d.screenBig, c.screenBig);
    // The two screen classes exclude each other, and a device is always in one of them.
    EXPECT_NE(d.screenBig, d.screenSmall);
}

// Kindle and Nook models count as Android but not as Google. The two Pixel rows have the same
// pixels and differ in density: at 420 the screen counts as small, and with no density given it
// counts as big.
INSTANTIATE_TEST_SUITE_P(Models, DeviceFlags,
                         ::testing::Values(
                             //        spec                 Apple  iPad   Pro    Andr.  Google Kindle Nook   big
                             FlagCase{"2048x1536@iPad", true, true, false, false, false, false, false, true},
                             FlagCase{"2732x2048@iPad", true, true, true, false, false, false, false, true},
                             FlagCase{"1334x750@iPhone", true, false, false, false, false, false, false, false},
                             FlagCase{"1280x800@KFTT:213", false, false, false, true, false, true, false, true},
                             FlagCase{"1024x600@Kindle Fire:169", false, false, false, true, false, true, false, true},
                             FlagCase{"1024x600@BNRV200:169", false, false, false, true, false, false, true, true},
                             FlagCase{"1920x1080@Pixel:420", false, false, false, true, true, false, false, false},
                             FlagCase{"1920x1080@Pixel", false, false, false, true, true, false, false, true}));

TEST(DeviceRecord, TallAndRatios) {
    const Device d = computeDevice(profile("1920x1080@Pixel:420"));
    EXPECT_TRUE(d.isTall);
    // The two ratios are each other's inverse: 2730.67 / 1536 is about 1.778 and 1536 / 2730.67 is
    // 0.5625.
    EXPECT_DOUBLE_EQ(d.xRatio, d.screenWidth / 1536);
    EXPECT_DOUBLE_EQ(d.yRatio, 1536 / d.screenWidth);
    // A tall screen enlarges the controls by a further tenth, 1.3333 * 1.1 or about 1.467, while
    // the iPad stays at exactly 1.
    EXPECT_DOUBLE_EQ(d.guiScale(), d.scale * 1.1);
    const Device ipad = computeDevice(profile("2048x1536@iPad"));
    EXPECT_FALSE(ipad.isTall);
    EXPECT_DOUBLE_EQ(ipad.guiScale(), 1);
}

TEST(BuildSettings, ImageSetFollowsPixelsPerContentUnit) {
    const Config c = computeConfig(profile("1024x768@iPad"));
    // The scale is display pixels per content unit: 768 / 1536 is 0.5, which selects the "@2"
    // images. At one pixel per unit the suffix is empty and the plain images are used.
    EXPECT_DOUBLE_EQ(c.displayScale(profile("1024x768@iPad")), 0.5);
    EXPECT_EQ(c.displayImageSuffix(profile("1024x768@iPad")), "@2");
    const Config big = computeConfig(profile("2048x1536@iPad"));
    EXPECT_DOUBLE_EQ(big.displayScale(profile("2048x1536@iPad")), 1);
    EXPECT_EQ(big.displayImageSuffix(profile("2048x1536@iPad")), "");
    EXPECT_EQ(big.fps, 60);
    EXPECT_EQ(big.version, "1.6");
    EXPECT_EQ(big.mode, "release");
    EXPECT_EQ(big.scaling, "letterbox");
}

}  // namespace
}  // namespace book
