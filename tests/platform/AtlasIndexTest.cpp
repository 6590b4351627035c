// Which pictures the atlas index hands to its pages: the browser build ships the pages without the
// pictures' own files, and a picture that a root searched first provides itself keeps its file.
#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/Atlas.h"
#include "platform/Log.h"
#include "support/Files.h"

namespace ts {
namespace {

TEST(AtlasIndex, PacksPicturesWhoseOwnFilesAreLeftOutAndYieldsToAnEarlierRoot) {
    test::ScratchDir first("atlas-first"), packed("atlas-packed");
    const char* index = R"({"regions": {"Images/UI/back": {"atlas": "Images/Atlas/ui", "rect": [0, 0, 10, 10]},
                                         "Images/UI/tray": {"atlas": "Images/Atlas/ui", "rect": [10, 0, 20, 10]},
                                         "Images/Bones/1/dot_1": {"atlas": "Images/Atlas/tiles1", "rect": [0, 0, 8, 8]}}})";
    packed.Write("Images/Atlas/index.json", index);
    packed.Write("Images/Atlas/ui.png", "page");
    packed.Write("Images/Atlas/tiles1.webp", "page");  // a page in the browser's compact form
    packed.Write("Images/UI/back.png", "own file beside the page");
    first.Write("Images/UI/tray.png", "a root searched first has its own");
    Log log;
    Assets assets({first.Path().string(), packed.Path().string()}, log);
    AtlasIndex atlas(assets, log);

    const AtlasRegion* back = atlas.Find("Images/UI/back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->atlas, "Images/Atlas/ui");
    const AtlasRegion* dot = atlas.Find("Images/Bones/1/dot_1");  // no file of its own anywhere
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->atlas, "Images/Atlas/tiles1");
    EXPECT_EQ(atlas.Find("Images/UI/tray"), nullptr);
    EXPECT_EQ(atlas.Size(), 2u);
}

TEST(AtlasIndex, AMemoFollowsItsPictureWhenTheNameChanges) {
    test::ScratchDir packed("atlas-memo");
    packed.Write("Images/Atlas/index.json", R"({"regions": {"Images/A": {"atlas": "Images/Atlas/p", "rect": [0, 0, 10, 10]},
                                                           "Images/B": {"atlas": "Images/Atlas/p", "rect": [10, 0, 20, 10]}}})");
    packed.Write("Images/Atlas/p.png", "page");
    Log log;
    Assets assets({packed.Path().string()}, log);
    AtlasIndex atlas(assets, log);
    AtlasMemo memo;
    // One memo taken through names in turn, as a sprite whose picture is changed: each answer is
    // the index's own for that name, a picture not packed included.
    for (const char* name : {"Images/A", "Images/A", "Images/B", "Images/Loose", "Images/A"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(atlas.Find(name, memo), atlas.Find(name));
    }
    DrawQuad q;
    q.src = {1, 1, 2, 2};
    atlas.Remap(q, "Images/B", memo);
    EXPECT_EQ(q.texture, "Images/Atlas/p");
    EXPECT_EQ(q.src, (Rect{11, 1, 12, 2})) << "the source rectangle moved into the region";

    // A sprite's picture changed in place (the same string, a new text), drawn each time through
    // its memo: each quad names the page, or the loose picture itself, by its interned name.
    struct Drawn {
        const char* picture;
        const char* page;
        Rect src;
    };
    const Drawn drawn[] = {{"Images/A", "Images/Atlas/p", {0, 0, 10, 10}},
                           {"Images/B", "Images/Atlas/p", {10, 0, 20, 10}},
                           {"Images/Loose", "Images/Loose", {}},
                           {"Images/A", "Images/Atlas/p", {0, 0, 10, 10}}};
    std::string sprite;
    AtlasMemo spriteMemo;
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.picture);
        sprite = d.picture;
        DrawQuad named;
        atlas.Remap(named, sprite, spriteMemo);
        EXPECT_EQ(named.texture, AssetName(d.page));
        EXPECT_EQ(named.src, d.src);
    }
}

TEST(AtlasIndex, APageMissingFromTheIndexRootPacksNothingOnIt) {
    test::ScratchDir packed("atlas-nopage");
    packed.Write("Images/Atlas/index.json", R"({"regions": {"Images/UI/back": {"atlas": "Images/Atlas/ui", "rect": [0, 0, 10, 10]}}})");
    packed.Write("Images/UI/back.png", "own file");
    Log log;
    Assets assets({packed.Path().string()}, log);
    AtlasIndex atlas(assets, log);
    EXPECT_EQ(atlas.Find("Images/UI/back"), nullptr);
}

}  // namespace
}  // namespace ts
