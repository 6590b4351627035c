// Layers you can see: a tile of a higher layer is drawn raised above the one below, is taken where
// it is drawn, and casts its shadow onto the layer below and not onto its own.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "platform/headless/HeadlessBackend.h"

namespace ts::test {
namespace {

// Keeps the draw list of the last frame.
class ListPainter final : public OffscreenPainter {
public:
    explicit ListPainter(DrawList& out) : out(out) {}
    void Paint(const DrawList& list) override { out = list; }
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string&) override { return std::nullopt; }
    bool SavePng(const std::string&) override { return false; }

private:
    DrawList& out;
};

// The screen point where the sprite of `o` is centred.
Vec2 SpriteCentre(PlayWorld& w, GameObject* o) {
    Vec2 c[4];
    o->GetComponent<SpriteRenderer>()->WorldQuad(c);
    return w.engine->WorldToScreen({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
}

Vec2 QuadCentre(const DrawItem& d) {
    return {(d.quad.quad[0].x + d.quad.quad[2].x) * 0.5f, (d.quad.quad[0].y + d.quad.quad[2].y) * 0.5f};
}

// The index of the first quad centred on `pixel` (within half a pixel), or -1.
int QuadAt(const DrawList& list, Vec2 pixel) {
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        if (d.kind != DrawItem::Kind::Quad) continue;
        const Vec2 c = QuadCentre(d);
        if (std::abs(c.x - pixel.x) < 0.5f && std::abs(c.y - pixel.y) < 0.5f) return static_cast<int>(i);
    }
    return -1;
}

TEST(Layers, AnUpperTileIsRaisedTakenWhereDrawnAndShadowsOnlyTheLayerBelow) {
    // Tile 2 lies on tile 0 (as a form file places it, the thin step up and left), tile 3 beside
    // it on layer 1 and drawn before it; tile 1 stands off to the side.
    PlayWorld w({{0, 0, 0, 1}, {3, 0, 0, 2}, {-0.05f, 0.055f, 1, 2}, {0.65f, 0.055f, 1, 1}});
    std::swap(w.Tile(2)->GetComponent<SpriteRenderer>()->order, w.Tile(3)->GetComponent<SpriteRenderer>()->order);
    DrawList list;
    w.backend.SetPainter(std::make_unique<ListPainter>(list));
    w.Settle();
    GameObject* upper = w.Tile(2);
    const Vec3 at = upper->Position();
    // Drawn one tile thickness up and to the right of the tile it lies on.
    EXPECT_NEAR(at.x, kLayerShift.x, 1e-4f);
    EXPECT_NEAR(at.y, kLayerShift.y, 1e-4f);

    // Where it is drawn, it is taken: a tap on its face just inside the raised edge selects it.
    w.TapWorld({at.x + 0.7f * 0.5f - 0.02f, at.y + 0.88f * 0.5f - 0.02f});
    w.Step();
    EXPECT_EQ(w.GS()->firstBone.Get(), upper);

    w.Step(2);
    auto* sr = upper->GetComponent<SpriteRenderer>();
    ASSERT_GT(sr->shadowBand, 0);
    const int lower = QuadAt(list, SpriteCentre(w, w.Tile(0)));
    const int shadow = QuadAt(list, w.engine->WorldToScreen({at.x + sr->shadowOffset.x, at.y + sr->shadowOffset.y}));
    const int neighbour = QuadAt(list, SpriteCentre(w, w.Tile(3)));
    ASSERT_GE(lower, 0);
    ASSERT_GE(shadow, 0);
    ASSERT_GE(neighbour, 0);
    EXPECT_GT(shadow, lower) << "the shadow falls on the layer below";
    EXPECT_LT(shadow, neighbour) << "and under every tile of its own layer";
}

TEST(Layers, LayerColoursTintEachTilesBodyByItsLayerAndFollowItsPlace) {
    // Three layers stacked on tile 0, and a plain pair beside them.
    PlayWorld w({{0, 0, 0, 1}, {3, 0, 0, 1}, {-0.05f, 0.055f, 1, 2}, {-0.1f, 0.11f, 2, 2}});
    DrawList list;
    w.backend.SetPainter(std::make_unique<ListPainter>(list));
    w.Settle();
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(w.Tile(i)->GetComponent<SpriteRenderer>()->overlay.empty()) << "off at first";

    w.prefs.SetInt("layerColours", 1);
    w.Open();
    w.Settle();
    auto expectTints = [&](const char* when) {
        SCOPED_TRACE(when);
        for (GameObject* t : w.Tiles()) {
            const auto* sr = t->GetComponent<SpriteRenderer>();
            const Bone* b = t->GetComponent<Bone>();
            EXPECT_EQ(sr->overlay, "Images/Bones/1/band");
            EXPECT_EQ(sr->overlayColour, LayerTint(b->layer));
            // Drawn over its own tile at once, dimmed with it: the quad after the tile's, in the
            // tile's colour times the layer's.
            Vec2 q[4];
            sr->WorldQuad(q);
            const Vec2 at = w.engine->WorldToScreen({(q[0].x + q[2].x) * 0.5f, (q[0].y + q[2].y) * 0.5f});
            const int i = QuadAt(list, at);
            if (sr->overlayColour.a <= 0) continue;  // the lowest layer shows its own body
            ASSERT_GE(i, 0);
            ASSERT_LT(static_cast<size_t>(i) + 1, list.items.size());
            const DrawQuad& over = list.items[static_cast<size_t>(i) + 1].quad;
            const Color c = sr->colour, l = sr->overlayColour;
            EXPECT_EQ(over.tint, (Color{l.r * c.r, l.g * c.g, l.b * c.b, l.a * c.a}));
        }
    };
    EXPECT_EQ(w.B(3)->layer, 2);
    w.Step();
    expectTints("as dealt");
    // A shuffle moves tiles to places on other layers; each takes the colour of its new one.
    const int before = w.B(3)->layer;
    for (int k = 0; k < 20 && w.B(3)->layer == before; ++k) {
        w.PressNow("Shuffle");
        ASSERT_TRUE(w.StepUntil([&] { return Resting(w); }, 600));
    }
    ASSERT_NE(w.B(3)->layer, before) << "a shuffle moved the top tile";
    w.Step(70);
    expectTints("after shuffles");
}

}  // namespace
}  // namespace ts::test
