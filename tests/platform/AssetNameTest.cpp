// Interned asset names: the same text is the same name wherever and on whichever thread it is
// made, so that the draw list may copy and compare them as pointers.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/AssetName.h"

namespace ts {
namespace {

TEST(AssetName, TheEmptyNameIsTheDefaultAndEveryEmptyTextIsIt) {
    const AssetName none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.str(), "");
    EXPECT_EQ(none, AssetName(""));
    EXPECT_EQ(none, AssetName(std::string()));
    EXPECT_NE(none, AssetName("Images/UI/plain"));
}

TEST(AssetName, ALongPathRoundTripsAndIsOneNameFromAnyCopyOfItsText) {
    std::string path = "Images/";
    for (int i = 0; i < 40; ++i) path += "folder" + std::to_string(i) + "/";
    path += "picture";
    const AssetName a(path);
    const std::string copy(path.begin(), path.end());  // another buffer, the same text
    const AssetName b(copy);
    EXPECT_EQ(a.str(), path);
    EXPECT_EQ(a, b);
    EXPECT_EQ(&a.str(), &b.str()) << "one text for the program";
    EXPECT_NE(a, AssetName(path.substr(0, path.size() - 1))) << "a name is its whole text";
    EXPECT_TRUE(a == path && path == a && a == path.c_str());

    std::unordered_map<AssetName, int> byName;
    byName[a] = 7;
    EXPECT_EQ(byName.count(AssetName(copy)), 1u);
    EXPECT_EQ(byName.count(AssetName("Images/elsewhere")), 0u);
}

TEST(AssetName, ThreadsInterningTheSameNewNamesAtOnceGetTheSameNames) {
    // Names no other test makes, so that the threads race to add them.
    constexpr int kNames = 20000, kThreads = 4;
    std::vector<std::string> texts;
    for (int i = 0; i < kNames; ++i) texts.push_back("Images/Race/" + std::to_string(i) + "/picture_of_a_long_name");
    std::vector<std::vector<AssetName>> got(kThreads);
    std::vector<std::thread> threads;
    std::latch start(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            got[t].resize(kNames);
            start.arrive_and_wait();
            // Each thread goes through the names from a different place, so that they meet.
            for (int k = 0; k < kNames; ++k) {
                const int i = (k + t * kNames / kThreads) % kNames;
                got[t][i] = AssetName(texts[i]);
            }
        });
    for (std::thread& th : threads) th.join();
    for (int i = 0; i < kNames; ++i) {
        ASSERT_EQ(got[0][i].str(), texts[i]);
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(got[t][i], got[0][i]) << texts[i] << " on thread " << t;
    }
}

}  // namespace
}  // namespace ts
