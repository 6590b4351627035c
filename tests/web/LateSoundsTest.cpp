// A sound whose file arrives after the game started (the browser's music loop): the source that
// was asked to play it starts when it arrives, as it was asked, unless it was stopped meanwhile.
#include <gtest/gtest.h>

#include "platform/web/LateSounds.h"
#include "support/Files.h"

namespace ts::web {
namespace {

struct Late : ::testing::Test {
    test::ScratchDir dir{"late-sounds"};
    std::string music = (dir / "music.wav").string();
    NullAudio* null = nullptr;
    std::unique_ptr<LateSounds> audio;
    void SetUp() override {
        auto inner = std::make_unique<NullAudio>();
        null = inner.get();
        audio = std::make_unique<LateSounds>(std::move(inner));
        audio->Expect(music);
    }
};

TEST_F(Late, ASourceAskedToLoopTheComingClipStartsWhenItArrives) {
    const ClipId clip = audio->LoadClip(music);  // the file is not there yet
    ASSERT_TRUE(clip);
    const SourceId loops = audio->CreateSource(), once = audio->CreateSource(), stopped = audio->CreateSource();
    audio->SetMute(loops, true);
    audio->Play(loops, clip, true);
    audio->Play(once, clip, false);
    audio->Play(stopped, clip, true);
    audio->Stop(stopped);
    audio->PlayOneShot(once, clip, 1.f);
    EXPECT_TRUE(null->plays.empty()) << "nothing to play yet";
    EXPECT_TRUE(audio->IsPlaying(loops));

    dir.Write("music.wav", "RIFF");
    EXPECT_TRUE(audio->Arrived(music));
    ASSERT_EQ(null->plays.size(), 2u);
    EXPECT_EQ(null->plays[0].source, loops);
    EXPECT_TRUE(null->plays[0].loop);
    EXPECT_TRUE(null->plays[0].muted) << "as the source was set meanwhile";
    EXPECT_EQ(null->plays[1].source, once);
    EXPECT_FALSE(null->plays[1].loop);
    EXPECT_EQ(null->ClipName(null->plays[0].clip), "music");

    // Later plays of the stand-in play the clip itself.
    audio->Play(stopped, clip, true);
    ASSERT_EQ(null->plays.size(), 3u);
    EXPECT_EQ(null->plays[2].clip, null->plays[0].clip);
}

TEST_F(Late, AFileThatNeverLoadsLeavesTheSourcesSilentAndOtherClipsPassThrough) {
    dir.Write("touch.wav", "RIFF");
    const ClipId touch = audio->LoadClip((dir / "touch.wav").string());
    const ClipId clip = audio->LoadClip(music);
    const SourceId s = audio->CreateSource();
    audio->Play(s, clip, true);
    EXPECT_FALSE(audio->Arrived(music)) << "the page wrote nothing";
    EXPECT_FALSE(audio->IsPlaying(s));
    audio->PlayOneShot(s, touch, 1.f);
    ASSERT_EQ(null->plays.size(), 1u);
    EXPECT_TRUE(null->plays[0].oneShot);
    EXPECT_FALSE(audio->Arrived(music)) << "only once";
}

}  // namespace
}  // namespace ts::web
