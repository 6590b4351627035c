// Sound through OpenAL Soft writing to a WAV file instead of a sound card: what the voices are
// asked to do, and what actually comes out.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "platform/Log.h"
#include "platform/sdl/OpenAlAudio.h"

namespace ts::sdl {
namespace {

namespace fs = std::filesystem;

// OpenAL reads its configuration once per process, so every test here shares one output file;
// each device that opens starts it afresh.
const fs::path& Scratch() {
    static fs::path dir = [] {
        std::string s = (fs::temp_directory_path() / "twinstack-al-XXXXXX").string();
        fs::path d = mkdtemp(s.data());
        std::ofstream(d / "alsoft.conf") << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                            "frequency = 48000\nhrtf = false\n[wave]\nfile = "
                                         << (d / "out.wav").string() << "\n";
        setenv("ALSOFT_CONF", (d / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return d;
    }();
    return dir;
}

// Writes a mono sine tone as 8-bit unsigned WAV, so loading has to convert it.
std::string WriteTone(const std::string& name, float hz, float seconds, int rate = 22050) {
    auto file = Scratch() / (name + ".wav");
    int n = static_cast<int>(seconds * static_cast<float>(rate));
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + static_cast<uint32_t>(n));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate));
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        double v = std::sin(2 * std::numbers::pi * hz * i / rate);
        out.put(static_cast<char>(static_cast<uint8_t>(128 + std::lround(100 * v))));
    }
    return file.string();
}

// The device's output as 16-bit samples (read once the device is closed).
std::vector<int16_t> Output() {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV((Scratch() / "out.wav").c_str(), &spec, &data, &len)) return {};
    std::vector<int16_t> s(len / 2);
    std::memcpy(s.data(), data, s.size() * 2);
    SDL_FreeWAV(data);
    return s;
}

// Frequency of the loud part of `s` at 48 kHz, from rising zero crossings.
double Frequency(const std::vector<int16_t>& s) {
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0 && std::abs(s[i] - s[i - 1]) > 200) {
            if (!crossings) first = i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * 48000.0 / static_cast<double>(last - first) : 0;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

struct AudioFixture : ::testing::Test {
    Log log;
    std::unique_ptr<OpenAlAudio> audio;
    void SetUp() override {
        Scratch();
        log.SetEcho(false);
        audio = OpenAlAudio::Create(log);
        ASSERT_NE(audio, nullptr) << (log.Lines().empty() ? "" : log.Lines().back());
    }
    static void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

TEST_F(AudioFixture, PitchBelongsToTheSourceAndAppliesToEveryLaterOneShot) {
    ClipId move = audio->LoadClip(WriteTone("move", 440, 2));
    ClipId box = audio->LoadClip(WriteTone("box", 660, 2));
    ASSERT_TRUE(move);
    ASSERT_TRUE(box);
    EXPECT_EQ(audio->LoadClip(WriteTone("move", 440, 2)), move) << "a clip is loaded once per file";
    SourceId fx = audio->CreateSource();

    audio->SetPitch(fx, 0.8f);  // what a "move" does before its one-shot
    audio->PlayOneShot(fx, move, 1);
    audio->PlayOneShot(fx, box, 1);  // a later sound keeps the source's pitch
    auto v = audio->Voices(fx);
    ASSERT_EQ(v.size(), 2u) << "one-shots overlap";
    EXPECT_FLOAT_EQ(v[0].pitch, 0.8f);
    EXPECT_FLOAT_EQ(v[1].pitch, 0.8f);

    audio->SetPitch(fx, 1.2f);
    audio->PlayOneShot(fx, box, 0.5f);
    v = audio->Voices(fx);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].pitch, 0.8f) << "a one-shot under way keeps the pitch it began with";
    EXPECT_FLOAT_EQ(v[2].pitch, 1.2f);
    EXPECT_FLOAT_EQ(v[2].gain, 0.5f);
}

TEST_F(AudioFixture, MuteSilencesEveryVoiceOfTheSourceAndOnlyThatSource) {
    ClipId tone = audio->LoadClip(WriteTone("tone", 440, 2));
    SourceId fx = audio->CreateSource(), music = audio->CreateSource();
    audio->SetVolume(music, 0.7f);
    audio->Play(music, tone, true);
    audio->PlayOneShot(fx, tone, 1);
    audio->PlayOneShot(fx, tone, 1);
    audio->SetMute(fx, true);
    for (auto& v : audio->Voices(fx)) EXPECT_EQ(v.gain, 0.f);
    audio->PlayOneShot(fx, tone, 1);
    ASSERT_EQ(audio->Voices(fx).size(), 3u);
    EXPECT_EQ(audio->Voices(fx)[2].gain, 0.f) << "a one-shot on a muted source is silent too";
    auto m = audio->Voices(music);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].looping);
    EXPECT_FLOAT_EQ(m[0].gain, 0.7f);
    audio->SetMute(music, true);
    EXPECT_EQ(audio->Voices(music)[0].gain, 0.f);
    audio->SetMute(music, false);
    EXPECT_FLOAT_EQ(audio->Voices(music)[0].gain, 0.7f) << "unmuted music plays on at its volume";
    audio->Stop(fx);
    EXPECT_FALSE(audio->IsPlaying(fx));
    EXPECT_TRUE(audio->IsPlaying(music));
}

TEST_F(AudioFixture, AnIdOfADestroyedSourceNamesNothingAlsoOnceItsSlotIsUsedAgain) {
    ClipId tone = audio->LoadClip(WriteTone("stale", 440, 2));
    SourceId old = audio->CreateSource();
    audio->DestroySource(old);
    SourceId music = audio->CreateSource();
    ASSERT_EQ(music.slot, old.slot) << "the freed slot is given out again";
    EXPECT_FALSE(music == old);
    audio->Play(music, tone, true);
    audio->Play(old, tone, false);  // each call with the stale id does nothing
    audio->PlayOneShot(old, tone, 1);
    audio->SetMute(old, true);
    audio->SetPitch(old, 2);
    audio->Stop(old);
    EXPECT_FALSE(audio->IsPlaying(old));
    ASSERT_EQ(audio->Voices(music).size(), 1u);
    EXPECT_TRUE(audio->IsPlaying(music));
    EXPECT_GT(audio->Voices(music)[0].gain, 0.f);
    EXPECT_FLOAT_EQ(audio->Voices(music)[0].pitch, 1.f);
    audio->PlayOneShot(music, ClipId{tone.slot, tone.generation + 1}, 1);  // no such clip
    EXPECT_EQ(audio->Voices(music).size(), 1u);
}

TEST_F(AudioFixture, OneShotsBeyondThePoolCutTheOldestAndMusicKeepsItsVoice) {
    ClipId tone = audio->LoadClip(WriteTone("pool", 440, 2));
    SourceId fx = audio->CreateSource(), music = audio->CreateSource();
    audio->Play(music, tone, true);
    for (int i = 0; i < OpenAlAudio::kMaxVoices + 8; ++i) audio->PlayOneShot(fx, tone, 1);
    EXPECT_EQ(audio->Voices(fx).size(), static_cast<size_t>(OpenAlAudio::kMaxVoices - 1));
    EXPECT_EQ(audio->Voices(music).size(), 1u);
}

TEST_F(AudioFixture, WhatComesOutPlaysAtThePitchAndFallsSilentOnMute) {
    // A 1000 Hz tone, a quarter of a second long, played at pitch 0.8: 800 Hz for 0.31 s. The
    // device writes in real time on its own thread, so the checks find the sounds in the file by
    // their content rather than by the wall-clock times of the calls.
    ClipId tone = audio->LoadClip(WriteTone("khz", 1000, 0.25f));
    ASSERT_TRUE(tone);
    SourceId fx = audio->CreateSource(), music = audio->CreateSource();
    audio->SetPitch(fx, 0.8f);
    audio->PlayOneShot(fx, tone, 1);
    Wait(0.6);
    audio->Play(music, tone, true);
    Wait(0.5);
    audio->SetMute(music, true);
    Wait(0.8);
    audio.reset();  // closing the device finishes the file
    auto out = Output();
    constexpr size_t kRate = 48000;
    size_t onset = 0;
    while (onset < out.size() && std::abs(out[onset]) < 1000) ++onset;
    ASSERT_LT(onset + kRate / 4, out.size()) << "the one-shot was heard";
    std::vector<int16_t> firstSound(out.begin() + static_cast<long>(onset),
                                    out.begin() + static_cast<long>(onset + kRate / 4));
    EXPECT_NEAR(Frequency(firstSound), 800, 15);
    // The music comes after the one-shot has ended, loud, and the file ends in silence once muted.
    double loudest = 0;
    for (size_t from = onset + kRate * 35 / 100; from + kRate / 10 <= out.size(); from += kRate / 20)
        loudest = std::max(loudest, Rms(out, from, from + kRate / 10));
    EXPECT_GT(loudest, 1000) << "the looping music was heard";
    EXPECT_LT(Rms(out, out.size() - kRate / 10, out.size()), 30);
}

// OpenAL keeps its first configuration for the life of the process, so the check without a
// device runs in a fresh one (the death-test runner re-starts this binary for it).
void OpenWithoutADevice() {
    std::string dir = (fs::temp_directory_path() / ("twinstack-nodev-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = /nonexistent/folder/out.wav\n";
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    Log log;
    log.SetEcho(false);
    auto audio = OpenAlAudio::Create(log);
    fs::remove_all(dir);
    bool ok = !audio && log.Lines().size() == 1 && log.Contains("no audio device");
    std::_Exit(ok ? 0 : 1);
}

TEST(OpenAlAudioDeathTest, NoDeviceIsOneLogLineAndNoAudio) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenWithoutADevice(), ::testing::ExitedWithCode(0), "");
}

// Without a sound card, ALSA writes a dozen lines of its own to the terminal while OpenAL looks
// for a device; the player sees only the game's log line. Also in a fresh process, with ALSA as
// OpenAL's only output.
void OpenThroughAlsaAndLog() {
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_LOGLEVEL");
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    Log log;  // echoes to stderr, as the game's log does
    auto audio = OpenAlAudio::Create(log);
    std::_Exit(0);
}

TEST(OpenAlAudioDeathTest, AlsaLinesStayOffTheTerminal) {
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenThroughAlsaAndLog(), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("Sound: "), Not(HasSubstr("ALSA lib")), Not(HasSubstr("AL lib"))));
}

}  // namespace
}  // namespace ts::sdl
