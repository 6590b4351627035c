// Where the desktop window opens: the remembered place while it is on a display, otherwise a
// 16:10 window in 85 % of the display, centred, or maximised on a small display.
#include <gtest/gtest.h>

#include "platform/sdl/WindowPlace.h"

namespace ts::sdl {
namespace {

// OpeningPlace is called directly with the usable rectangles of imagined displays, so no window is
// opened. A size asked for comes before a remembered place, and a remembered place that is still
// usable comes before the computed one. Displays and results share one coordinate space, so a
// display's own offset is part of the expected position.
TEST(WindowPlace, OpensAtSixteenTenOfTheDisplayCentredOrMaximisedOnASmallOne) {
    struct Case {
        PixelRect usable;
        PixelRect expected;
        bool maximised;
    };
    // For the last case 0.85 * 2160 = 1836 high allows 2937 wide, which gives 1835 high; half the
    // spare width, 451, is added to the display's left edge at 1920 to make 2371.
    for (Case c : {
             Case{{0, 0, 1920, 1040}, {253, 78, 1414, 883}, false},   // height decides: 0.85 * 1040 = 884
             Case{{0, 0, 2560, 1410}, {321, 106, 1917, 1198}, false},
             Case{{0, 28, 1280, 772}, {0, 28, 1280, 772}, true},     // a laptop panel takes the top strip
             Case{{0, 0, 800, 1280}, {0, 0, 800, 1280}, true},       // a display held upright
             Case{{1920, 0, 3840, 2160}, {2371, 162, 2937, 1835}, false},  // a second display
         }) {
        const WindowPlace p = OpeningPlace({c.usable}, std::nullopt);
        EXPECT_EQ(p.rect, c.expected) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(p.maximised, c.maximised) << c.usable.width << "x" << c.usable.height;
        EXPECT_FALSE(p.fullscreen);
        if (!c.maximised) {
            // Whole pixels bend the ratio a little: 1414 / 883 is about 1.601.
            EXPECT_NEAR(static_cast<double>(p.rect.width) / p.rect.height, 1.6, 0.01);
            EXPECT_LE(p.rect.width, 0.85 * c.usable.width + 1);
            EXPECT_LE(p.rect.height, 0.85 * c.usable.height + 1);
        }
    }
}

TEST(WindowPlace, TheRememberedPlaceComesBackOnlyWhileItIsOnADisplay) {
    const std::vector<PixelRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    // The place computed for the first display alone, as in the test above.
    const PixelRect fresh{253, 78, 1414, 883};
    struct Case {
        const char* what;
        WindowPlace remembered;
        bool restored;
    };
    // The displays end at x = 3200, so a window at 3400 is off both. The one at y = -500 still
    // reaches 100 rows into the first display, but its top edge is out of reach.
    for (const Case& c : {
             Case{"on the first display", {{100, 80, 900, 600}, false, false}, true},
             Case{"on the second display, fullscreen", {{2000, 100, 1000, 700}, true, false}, true},
             Case{"maximised", {{10, 10, 1000, 700}, false, true}, true},
             Case{"on a display since unplugged", {{3400, 100, 1000, 700}, false, false}, false},
             Case{"title bar above every display", {{100, -500, 900, 600}, false, false}, false},
             Case{"smaller than the smallest window", {{100, 100, 120, 90}, false, false}, false},
             Case{"a damaged store's size", {{0, 0, -5, 1 << 30}, false, false}, false},
         }) {
        const WindowPlace p = OpeningPlace(two, c.remembered);
        if (c.restored) EXPECT_EQ(p, c.remembered) << c.what;
        else EXPECT_EQ(p.rect, fresh) << c.what;
    }
}

TEST(WindowPlace, ASizeAskedForOpensCentredAndNeverBelowTheMinimum) {
    const std::vector<PixelRect> d = {{0, 0, 1920, 1040}};
    const WindowPlace remembered{{100, 80, 900, 600}, true, false};
    // Centred: (1920 - 1024) / 2 = 448 and (1040 - 768) / 2 = 136. The remembered fullscreen flag
    // is dropped along with its place.
    EXPECT_EQ(OpeningPlace(d, remembered, PixelRect{0, 0, 1024, 768}).rect, (PixelRect{448, 136, 1024, 768}));
    EXPECT_FALSE(OpeningPlace(d, remembered, PixelRect{0, 0, 1024, 768}).fullscreen);
    // 200 x 100 is raised to 400 x 300 before centring, hence (1920 - 400) / 2 = 760.
    EXPECT_EQ(OpeningPlace(d, std::nullopt, PixelRect{0, 0, 200, 100}).rect, (PixelRect{760, 370, 400, 300}));
}

}  // namespace
}  // namespace ts::sdl
