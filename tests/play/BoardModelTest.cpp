// The face table, the record key helpers and the clock format.
#include <gtest/gtest.h>

#include "play/BoardModel.h"
#include "play/RandomOrder.h"

namespace ts {
namespace {

// Checks the board's lookup and formatting helpers against literal expected values, and the merge
// sort with both a random and a consistent comparison.
TEST(FaceTable, ImagesAndGroupsFollowTheFamilies) {
    const FaceTable t = MakeFaceTable();
    EXPECT_EQ(t.size(), 42u);
    struct Row {
        int id;
        const char* image;
        int group;
    };
    // Rows sit at the edges of the image families: flowers 22 to 25 are group 2, seasons 26 to 29
    // group 3, and the other rows group 0.
    for (const Row& r : {Row{1, "bamboo_1", 0}, Row{9, "bamboo_9", 0}, Row{10, "dot_1", 0}, Row{19, "dragon_1", 0},
                         Row{22, "flower_1", 2}, Row{25, "flower_4", 2}, Row{26, "season_1", 3},
                         Row{29, "season_4", 3}, Row{30, "simbol_1", 0}, Row{38, "simbol_9", 0}, Row{42, "wind_4", 0}}) {
        EXPECT_EQ(FaceImage(t, r.id), r.image) << r.id;
        EXPECT_EQ(GroupOfImage(r.image), r.group) << r.image;
    }
    // Ids run from 1 to 42, so 0 and 43 are the nearest misses; each gives an empty name.
    for (int outside : {0, 43, -1}) EXPECT_EQ(FaceImage(t, outside), "") << outside;
}

TEST(FaceTable, PathsOfFormsAndPictures) {
    EXPECT_EQ(FormPath("Small", 1), "Prefabs/Forms/Small/Small1");
    EXPECT_EQ(FormPath("Large", 12), "Prefabs/Forms/Large/Large12");
    EXPECT_EQ(TileImagePath(2, "dot_5"), "Images/Bones/2/dot_5");
}

TEST(TimeFormat, MinutesAndSecondsAfterRoundingToTheMillisecond) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Whole hours drop out: 3723 s is 62 min 3 s, shown as 02:03. 59.9996 rounds to 60.000 and
    // carries into the minute, while 59.9994 stays at 59.999.
    for (const Case& c : {Case{0, "00:00"}, Case{3723, "02:03"}, Case{75.4f, "01:15"}, Case{70, "01:10"},
                          Case{59.9996f, "01:00"}, Case{59.9994f, "00:59"}, Case{3599.f, "59:59"},
                          Case{3600.f, "00:00"}, Case{-1.f, "00:00"}})
        EXPECT_EQ(FormatTime(c.seconds), c.shown) << c.seconds;
}

TEST(RandomOrder, AnInconsistentComparisonStillEndsWithAPermutation) {
    std::vector<int> v(289);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
    uint32_t seed = 7;
    long calls = 0;
    MergeSortBy(v, [&](int, int) {
        ++calls;
        seed = seed * 1103515245u + 12345u;
        // Yields 1, -1 or -3 regardless of the arguments, so answers may contradict each other.
        return 1 - 2 * static_cast<int>((seed >> 16) % 3);
    });
    // Sorting a copy exposes any lost or duplicated value and leaves v intact for the check that
    // something moved.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<int>(i));
    // 289 lies between 2^8 and 2^9, so merging takes 9 levels of fewer than 289 comparisons each.
    EXPECT_LE(calls, 289 * 9);
    bool moved = false;
    for (size_t i = 0; i < v.size(); ++i) moved |= v[i] != static_cast<int>(i);
    EXPECT_TRUE(moved);

    std::vector<int> ordered{5, 3, 9, 1};  // a consistent comparison sorts
    MergeSortBy(ordered, [](int a, int b) { return a - b; });
    EXPECT_EQ(ordered, (std::vector<int>{1, 3, 5, 9}));
}

}  // namespace
}  // namespace ts
