// The order in which a frame's draw items reach the backend: UI canvases of negative order behind
// the world, the world by sorting order, then farther first, then as added; the other canvases on
// top by their order, then as added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Render.h"
#include "support/TestWorld.h"

namespace ts::test {
namespace {

TEST(RenderQueue, BuildsBackCanvasesWorldByOrderAndNearnessThenFrontCanvasesTiesAsAdded) {
    TestWorld w;
    RenderQueue q(*w.engine);
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each item is named by its texture; the table lists them in the order they are added.
    struct Add {
        const char* name;
        bool ui;
        int order;
        float z;
    };
    const std::vector<Add> adds = {
        {"front2", true, 2, 0},   {"world5far", false, 5, 3}, {"back", true, -1, 0},  {"world1", false, 1, 0},
        {"world5near", false, 5, -2}, {"front0a", true, 0, 0}, {"world5tieA", false, 5, 1}, {"front0b", true, 0, 0},
        {"world5tieB", false, 5, 1},  {"backFirst", true, -3, 0}, {"world1minusZero", false, 1, -0.f},
        {"worldBelow", false, -2, 0}, {"world5nearest", false, 5, -7.5f}, {"front-huge", true, 1 << 30, 0},
    };
    for (const Add& a : adds) {
        if (a.ui) {
            DrawItem item{DrawItem::Kind::Quad, {}, {}};
            item.quad.texture = a.name;
            q.AddUi(a.order, item);
        } else {
            q.AddWorld(a.order, a.z, a.name, corners, Color{1, 1, 1, 1});
        }
    }
    DrawList out;
    q.Build(out);
    std::vector<std::string> names;
    for (const DrawItem& i : out.items) names.push_back(i.quad.texture);
    const std::vector<std::string> expected = {"backFirst",  "back",       "worldBelow", "world1",        "world1minusZero",
                                               "world5far",  "world5tieA", "world5tieB", "world5near",    "world5nearest",
                                               "front0a",    "front0b",    "front2",     "front-huge"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace ts::test
