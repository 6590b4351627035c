// Repainting only what changed, and drawing from atlas pages: both must show exactly what a whole
// repaint from the single pictures shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/Damage.h"
#include "platform/sdl/SoftwarePainter.h"
#include "play/GameScene.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

using json = nlohmann::ordered_json;

DrawItem Quad(const std::string& tex, Rect r) {
    DrawItem it{DrawItem::Kind::Quad, {}, {}};
    it.quad.texture = tex;
    it.quad.quad[0] = {r.minX, r.minY};
    it.quad.quad[1] = {r.maxX, r.minY};
    it.quad.quad[2] = {r.maxX, r.maxY};
    it.quad.quad[3] = {r.minX, r.maxY};
    return it;
}
std::vector<Rect> BoundsOf(const std::vector<DrawItem>& items) {
    std::vector<Rect> b;
    for (const auto& i : items) b.push_back(Rect::Around(i.quad.quad));
    return b;
}

TEST(FrameDamage, OnlyTheOldAndNewPlacesOfChangedItemsAreDamaged) {
    const Rect bg{0, 0, 100, 100}, a{10, 10, 20, 20}, b{50, 50, 60, 60}, c{70, 10, 80, 20};
    const std::vector<DrawItem> before{Quad("bg", bg), Quad("a", a), Quad("b", b)};
    struct Case {
        const char* what;
        std::vector<DrawItem> after;
        std::vector<Rect> damage;
    };
    std::vector<DrawItem> moved = before;
    moved[1] = Quad("a", c);
    std::vector<DrawItem> tinted = before;
    tinted[2].quad.tint = {1, 0, 0, 1};
    const Case cases[] = {
        {"nothing changed", before, {}},
        {"a moved", moved, {a, c}},
        {"b tinted", tinted, {b, b}},
        {"a went", {Quad("bg", bg), Quad("b", b)}, {a}},
        {"c came on top", {Quad("bg", bg), Quad("a", a), Quad("b", b), Quad("c", c)}, {c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(FrameDamage(before, BoundsOf(before), k.after, BoundsOf(k.after)), k.damage);
    }
}

TEST(FrameDamage, MergingWidensToWholePixelsClipsAndKeepsAtMostTheAskedCount) {
    std::vector<Rect> r{{10.2f, 10.7f, 20.5f, 20.1f}, {18, 18, 30, 30}, {-5, 90, 5, 120}, {60, 60, 60, 70}};
    MergeDamage(r, 100, 100, 1.f, 4);
    // The first two overlap and merge; the third is clipped; the empty fourth widens to 2 px.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Rect{9, 9, 31, 31}));
    EXPECT_EQ(r[1], (Rect{0, 89, 6, 100}));
    EXPECT_EQ(r[2], (Rect{59, 59, 61, 71}));
    MergeDamage(r, 100, 100, 0.f, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Rect{0, 9, 61, 100}));
}

// Hands each list to a painter that repaints only what changed, and keeps it for comparison.
class Forward : public OffscreenPainter {
public:
    explicit Forward(std::unique_ptr<sdl::SoftwarePainter> p) : inner(std::move(p)) {}
    void Paint(const DrawList& l) override {
        list = l;
        inner->Paint(l);
    }
    [[nodiscard]] std::optional<Vec2> TextureSize(const std::string& path) override { return inner->TextureSize(path); }
    bool SavePng(const std::string& f) override { return inner->SavePng(f); }
    std::unique_ptr<sdl::SoftwarePainter> inner;
    DrawList list;
};

// Pixels (of `size`) where two painters differ by more than `tolerance` in a channel.
int Differences(const sdl::SoftwarePainter& a, const sdl::SoftwarePainter& b, ScreenSize size, int tolerance) {
    int n = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            sdl::Rgba8 p = a.Pixel(x, y), q = b.Pixel(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++n;
        }
    return n;
}

struct Board {
    static constexpr ScreenSize kSize{640, 400};
    test::TestWorld world{kSize};
    Forward* painter = nullptr;

    Board() {
        auto p = std::make_unique<Forward>(sdl::SoftwarePainter::Create(kSize, Roots(), world.log));
        painter = p.get();
        world.backend.SetPainter(std::move(p));
        world.prefs.SetString("size", "Large");
        world.prefs.SetInt("form", 1);
    }
    [[nodiscard]] std::vector<std::string> Roots() const {
        return {world.dir.string(), TWINSTACK_ASSET_DIR, TWINSTACK_GENERATED_DIR};
    }
    void Start() {
        ASSERT_TRUE(world->LoadSceneNow("GameScene"));
        world.Step(400);
    }
    // A whole repaint of the last list, in a painter of its own.
    [[nodiscard]] std::unique_ptr<sdl::SoftwarePainter> Whole(bool blitter = true) {
        auto p = sdl::SoftwarePainter::Create(kSize, Roots(), world.log);
        p->GetPainter().UseBlitter(blitter);
        p->Paint(painter->list);
        return p;
    }
    GameObject* FreeTile(int skip = 0) {
        auto* gs = world->FindComponent<GameScene>();
        for (GameObject* t : world->FindAllWithTag("Bone"))
            if (t->ActiveInHierarchy() && gs->IsOpenAbove(t) && (gs->IsOpenLeft(t) || gs->IsOpenRight(t)) && skip-- == 0)
                return t;
        return nullptr;
    }
};

// Triangles go through the renderer's clip exactly; the blitter draws from copies scaled to the
// drawn size, so its clipped blits are exact too.
void RepaintWhatChanged(bool blitter) {
    Board b;
    auto& inner = b.painter->inner->GetPainter();
    inner.UseBlitter(blitter);
    b.Start();
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        auto whole = b.Whole(blitter);
        EXPECT_EQ(Differences(*b.painter->inner, *whole, Board::kSize, 0), 0);
    };
    // The timer's second changes: only its label is drawn again.
    b.world.StepUntil([&] { return inner.GetStats().damageRects > 0; }, 120);
    EXPECT_FALSE(inner.GetStats().fullPaint);
    EXPECT_LT(inner.GetStats().damagePixels, 0.05f * 640 * 400);
    check("a timer tick");
    // A selected tile wiggles and is tinted; a second free tile is tapped (a match or a shake).
    GameObject* t = b.FreeTile();
    ASSERT_NE(t, nullptr);
    b.world.TapWorld({t->Position().x, t->Position().y});
    for (int i = 0; i < 6; ++i) {
        b.world.Step(5);
        check("a wiggle");
    }
    GameObject* u = b.FreeTile(1);
    ASSERT_NE(u, nullptr);
    b.world.TapWorld({u->Position().x, u->Position().y});
    for (int i = 0; i < 12; ++i) {
        b.world.Step(7);
        check("after the second tap");
    }
    b.world.Press("Backlight");  // the highlight changes tiles all over the board
    b.world.Step(40);
    check("the highlight switched");
}

TEST(FrameDamage, RepaintingWhatChangedShowsWhatAWholeRepaintShows) {
    for (bool blitter : {false, true}) {
        SCOPED_TRACE(blitter ? "blitter" : "triangles");
        RepaintWhatChanged(blitter);
    }
}

TEST(FrameDamage, TheBoardDrawsFromOneAtlasPageAndLooksAsFromTheSinglePictures) {
    Board packed;
    packed.Start();
    const DrawList& list = packed.painter->list;
    std::set<std::string> tileTextures;
    size_t switches = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const auto& q = list.items[i].quad;
        if (list.items[i].kind != DrawItem::Kind::Quad) continue;
        if (q.texture.str().rfind("Images/Atlas/tiles", 0) == 0) tileTextures.insert(q.texture);
        switches += i == 0 || list.items[i - 1].kind != DrawItem::Kind::Quad || list.items[i - 1].quad.texture != q.texture;
    }
    EXPECT_EQ(tileTextures, (std::set<std::string>{"Images/Atlas/tiles1"}));
    // The finish dialog waiting above the board is in the list too: its three buttons, each after
    // a label, are three of these.
    EXPECT_LE(switches, 13u) << "texture changes along the list: what a batching backend draws in";

    // The same board with the atlas index hidden by an empty one, and with a broken one.
    const char* indexes[] = {R"({"regions": {}})", R"({"regions": 5})"};
    for (const char* index : indexes) {
        SCOPED_TRACE(index);
        Board single;
        single.world.WriteText("Images/Atlas/index.json", index);
        single.Start();
        for (const auto& item : single.painter->list.items) {
            if (item.kind == DrawItem::Kind::Quad) {
                EXPECT_EQ(item.quad.texture.str().rfind("Images/Atlas/", 0), std::string::npos);
            }
        }
        auto a = packed.Whole();
        auto s = single.Whole();
        // Filtering reads the same texels; only rounding of the texture coordinates may differ.
        EXPECT_LT(Differences(*a, *s, Board::kSize, 3), 640 * 400 / 1000);
    }
    int logged = 0;
    {
        Board broken;
        broken.world.WriteText("Images/Atlas/index.json", R"({"regions": 5})");
        broken.Start();
        for (const auto& l : broken.world.log.Lines()) logged += l.find("Atlas index") != std::string::npos;
    }
    EXPECT_EQ(logged, 1);
}

}  // namespace
}  // namespace ts
