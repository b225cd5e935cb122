// Sound: the recording backend that headless runs report from, the WAV durations it runs on,
// and the SDL_mixer backend on SDL's dummy device and with no device at all.
#include "engine/platform/audio.h"
#include "support/case_name.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

using cases::PrintTo; // rows print as their names

constexpr int64_t kForever = int64_t(1) << 30;

// ------------------------------------------------------------------------------------------
// RecordingAudio

class RecordingAudioTest : public ::testing::Test {
  protected:
    RecordingAudio audio{{{"click", 100}, {"bg", 2000}}};
};

TEST_F(RecordingAudioTest, RemembersEveryStartInOrderAndHandsEachOutOnce) {
    const ChannelId a = audio.play("click", 0, 0.5);
    const ChannelId b = audio.play("bg", kForever, 1.0);
    const ChannelId c = audio.play("click", 2, 0.25);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);

    const auto started = audio.takeStarted();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].id, "click");
    EXPECT_EQ(started[0].repeats, 0);
    EXPECT_DOUBLE_EQ(started[0].volume, 0.5);
    EXPECT_EQ(started[0].channel, a);
    EXPECT_EQ(started[1].id, "bg");
    EXPECT_EQ(started[1].repeats, kForever);
    EXPECT_EQ(started[1].channel, b);
    EXPECT_EQ(started[2].id, "click");
    EXPECT_EQ(started[2].repeats, 2);
    EXPECT_DOUBLE_EQ(started[2].volume, 0.25);
    EXPECT_EQ(started[2].channel, c);

    EXPECT_TRUE(audio.takeStarted().empty());
    audio.play("bg", 0, 1.0);
    const auto next = audio.takeStarted();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].id, "bg");
    EXPECT_EQ(audio.history().size(), 4u); // the history keeps what was taken
}

TEST_F(RecordingAudioTest, AnIdWithoutASoundPlaysNothingAndIsNotRecorded) {
    EXPECT_EQ(audio.play("no such sound", 0, 1.0), 0u);
    EXPECT_TRUE(audio.takeStarted().empty());
    EXPECT_TRUE(audio.history().empty());
    EXPECT_FALSE(audio.playing(0));
    EXPECT_EQ(audio.volume(0), -1);
}

struct EndCase {
    const char* label;
    const char* id;
    int64_t repeats;
    double lastPlayingMs; // still playing this long after the start (negative: not checked)
    double endedMs;       // no longer playing this long after the start; infinity: never ends
};

class RecordingAudioEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(RecordingAudioEnds, AChannelEndsAfterItsDurationTimesItsPlays) {
    const EndCase& c = GetParam();
    RecordingAudio audio({{"click", 100}, {"blank", 0}});
    audio.setTime(1000);
    const ChannelId ch = audio.play(c.id, c.repeats, 1.0);
    ASSERT_NE(ch, 0u);
    if (c.lastPlayingMs >= 0) {
        audio.setTime(1000 + c.lastPlayingMs);
        EXPECT_TRUE(audio.playing(ch));
    }
    if (c.endedMs < std::numeric_limits<double>::infinity()) {
        audio.setTime(1000 + c.endedMs);
        EXPECT_FALSE(audio.playing(ch));
    } else {
        audio.setTime(1e15);
        EXPECT_TRUE(audio.playing(ch));
    }
}

constexpr double kNever = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Repeats, RecordingAudioEnds,
    ::testing::Values(
        EndCase{"Once", "click", 0, 99.9, 100}, EndCase{"ThreeTimes", "click", 2, 299.9, 300},
        EndCase{"JustShortOfForever", "click", kForever - 1, 1e11, 100.0 * double(kForever)},
        EndCase{"Forever", "click", kForever, 1e12, kNever},
        EndCase{"Int64Max", "click", std::numeric_limits<int64_t>::max(), 1e12, kNever},
        EndCase{"ZeroLength", "blank", 0, -1, 0}),
    cases::byName);

TEST_F(RecordingAudioTest, VolumeChangesReachALiveChannelOnly) {
    const ChannelId click = audio.play("click", 0, 0.5);
    const ChannelId music = audio.play("bg", kForever, 0.8);
    EXPECT_DOUBLE_EQ(audio.volume(click), 0.5);
    audio.setVolume(click, 0.2);
    EXPECT_DOUBLE_EQ(audio.volume(click), 0.2);
    EXPECT_DOUBLE_EQ(audio.volume(music), 0.8); // the other channel keeps its own

    audio.setTime(100); // the click has ended
    audio.setVolume(click, 0.9);
    EXPECT_DOUBLE_EQ(audio.volume(click), 0.2);
    audio.setVolume(music, 0.3);
    EXPECT_DOUBLE_EQ(audio.volume(music), 0.3);

    EXPECT_EQ(audio.volume(12345), -1); // a channel never handed out
    audio.setVolume(12345, 0.5);
    EXPECT_EQ(audio.volume(12345), -1);
}

TEST_F(RecordingAudioTest, VolumeIsKeptWithinZeroToOne) {
    const ChannelId loud = audio.play("bg", 0, 1.5);
    const ChannelId quiet = audio.play("bg", 0, -0.5);
    EXPECT_DOUBLE_EQ(audio.volume(loud), 1.0);
    EXPECT_DOUBLE_EQ(audio.volume(quiet), 0.0);
    audio.setVolume(quiet, 7);
    EXPECT_DOUBLE_EQ(audio.volume(quiet), 1.0);
}

TEST_F(RecordingAudioTest, StopAllEndsEveryLiveChannel) {
    const ChannelId click = audio.play("click", 0, 1.0);
    const ChannelId music = audio.play("bg", kForever, 0.7);
    audio.setTime(50);
    audio.stopAll();
    EXPECT_FALSE(audio.playing(click));
    EXPECT_FALSE(audio.playing(music));
    EXPECT_EQ(audio.stopAllCount(), 1);
    audio.setVolume(music, 0.1); // ended: no effect
    EXPECT_DOUBLE_EQ(audio.volume(music), 0.7);

    const ChannelId again = audio.play("bg", kForever, 0.4);
    EXPECT_NE(again, music);
    EXPECT_TRUE(audio.playing(again));
    audio.stopAll();
    EXPECT_FALSE(audio.playing(again));
    EXPECT_EQ(audio.stopAllCount(), 2);
}

// ------------------------------------------------------------------------------------------
// soundDurationsMs

struct WavFormat {
    uint16_t format = 1, channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
};

void le(std::string& out, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out.push_back(char(v >> (8 * k)));
}

std::string fmtChunk(const WavFormat& w) {
    std::string c = "fmt ";
    le(c, 16, 4);
    le(c, w.format, 2);
    le(c, w.channels, 2);
    le(c, w.rate, 4);
    const uint32_t block = w.channels * w.bits / 8u;
    le(c, w.rate * block, 4);
    le(c, block, 2);
    le(c, w.bits, 2);
    return c;
}

std::string chunk(const std::string& tag, uint32_t claimed, size_t actual) {
    std::string c = tag;
    le(c, claimed, 4);
    c.append(actual, '\0');
    return c;
}

std::string riff(const std::string& body) {
    std::string r = "RIFF";
    le(r, uint32_t(4 + body.size()), 4);
    return r + "WAVE" + body;
}

class WavDurations : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/audio-durations-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes the file `name` of the folder; returns its name, as the library names it.
    std::string file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return name;
    }
    fs::path dir_;
};

TEST_F(WavDurations, ComeFromTheHeaderAndUnreadableFilesAreLeftOut) {
    WavFormat stereo;
    stereo.channels = 2;
    stereo.rate = 44100;
    const std::map<std::string, std::string> files = {
        {"mono", file("mono.wav", riff(fmtChunk({}) + chunk("data", 22050, 22050)))},
        // An odd-sized chunk before the data is padded to an even size.
        {"stereo", file("stereo.wav", riff(fmtChunk(stereo) + chunk("LIST", 3, 4) +
                                           chunk("data", 88200, 88200)))},
        // The data chunk claims more than the file holds: only what is there counts.
        {"cut", file("cut.wav", riff(fmtChunk({}) + chunk("data", 441000, 4410)))},
        {"no data", file("nodata.wav", riff(fmtChunk({})))},
        {"data first", file("datafirst.wav", riff(chunk("data", 100, 100) + fmtChunk({})))},
        {"text", file("text.wav", "this is not a sound at all, just words")},
        {"missing", "missing.wav"},
    };
    const auto d = soundDurationsMs(dir_.string(), files);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_DOUBLE_EQ(d.at("mono"), 500);
    EXPECT_DOUBLE_EQ(d.at("stereo"), 500);
    EXPECT_DOUBLE_EQ(d.at("cut"), 100);
    const auto real = soundDurationsMs(ASSETS_DIR, {{"bg", "sounds/bg.wav"}});
    ASSERT_EQ(real.size(), 1u);
    EXPECT_NEAR(real.at("bg"), 19200, 1); // the music is eight bars at 100 beats a minute
}

// ------------------------------------------------------------------------------------------
// The SDL_mixer backend on SDL's dummy device: it plays, in real time, into nothing.

class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = makeMixerAudio(ASSETS_DIR, {{"bg", "sounds/bg.wav"},
                                            {"click", "sounds/butsound.wav"},
                                            {"gone", "sounds/nonexistent.wav"}});
    }
    // The mixer channels that are sounding now.
    static std::vector<int> sounding() {
        std::vector<int> out;
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) out.push_back(ch);
        return out;
    }
    std::unique_ptr<Audio> audio;
};

// Long enough to sound through a test: the effect repeated a thousand times.
constexpr int64_t kLong = 1000;

TEST_F(MixerAudioTest, OpensAtTheRateTheSoundsAreMadeAt) {
    const std::string bytes = [] {
        std::ifstream in(std::string(ASSETS_DIR) + "/sounds/bg.wav", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_GT(bytes.size(), 44u);
    const auto u8 = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[i])); };
    const uint32_t fileRate = u8(24) | u8(25) << 8 | u8(26) << 16 | u8(27) << 24;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    EXPECT_EQ(uint32_t(rate), fileRate) << "no sound is resampled as it loads";
    EXPECT_EQ(format, AUDIO_S16SYS);
}

TEST_F(MixerAudioTest, PlaysARealFileOnAChannelWithItsVolume) {
    const ChannelId ch = audio->play("click", kLong, 1.0);
    ASSERT_NE(ch, 0u);
    EXPECT_TRUE(audio->playing(ch));
    const auto on = sounding();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(Mix_Volume(on[0], -1), MIX_MAX_VOLUME);

    const struct {
        double set;
        int mixer;
    } volumes[] = {{0.5, 64}, {0, 0}, {0.25, 32}, {1, 128}, {3, 128}, {-1, 0}};
    for (const auto& v : volumes) {
        audio->setVolume(ch, v.set);
        EXPECT_EQ(Mix_Volume(on[0], -1), v.mixer) << "volume " << v.set;
    }
}

TEST_F(MixerAudioTest, TheMusicStreamsOnItsOwnWithItsVolume) {
    const ChannelId music = audio->play("bg", kForever, 0.5);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(audio->playing(music));
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_TRUE(sounding().empty()) << "no effect channel holds the music";
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);

    const ChannelId click = audio->play("click", kLong, 0.25);
    ASSERT_NE(click, 0u);
    EXPECT_NE(click, music);
    const auto on = sounding();
    ASSERT_EQ(on.size(), 1u);
    audio->setVolume(music, 1.0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(Mix_Volume(on[0], -1), 32);
    audio->setVolume(click, 0.5);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(Mix_Volume(on[0], -1), 64);

    audio->stopAll();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_FALSE(audio->playing(music));
    EXPECT_FALSE(audio->playing(click));
}

TEST_F(MixerAudioTest, StartsAtTheVolumeAskedAndKeepsChannelsApart) {
    const ChannelId one = audio->play("click", kLong, 0.5);
    const ChannelId other = audio->play("click", kLong, 0.25);
    ASSERT_NE(one, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_NE(one, other);
    const auto on = sounding();
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(Mix_Volume(on[0], -1), 64);
    EXPECT_EQ(Mix_Volume(on[1], -1), 32);
    audio->setVolume(other, 1.0);
    EXPECT_EQ(Mix_Volume(on[0], -1), 64);
    EXPECT_EQ(Mix_Volume(on[1], -1), 128);
}

TEST_F(MixerAudioTest, AStaleIdNoLongerReachesItsChannel) {
    const ChannelId old = audio->play("click", kLong, 1.0);
    ASSERT_NE(old, 0u);
    const auto before = sounding();
    audio->stopAll();
    EXPECT_FALSE(audio->playing(old));
    EXPECT_TRUE(sounding().empty());

    // The next sound takes the same mixer channel; the old id must not touch it.
    const ChannelId now = audio->play("click", kLong, 0.25);
    ASSERT_NE(now, 0u);
    EXPECT_NE(now, old);
    const auto on = sounding();
    ASSERT_EQ(on, before);
    audio->setVolume(old, 1.0);
    EXPECT_EQ(Mix_Volume(on[0], -1), 32);
    EXPECT_FALSE(audio->playing(old));
    EXPECT_TRUE(audio->playing(now));
    EXPECT_FALSE(audio->playing(0));
}

TEST_F(MixerAudioTest, AStaleMusicIdNoLongerReachesTheMusic) {
    const ChannelId old = audio->play("bg", kForever, 1.0);
    ASSERT_NE(old, 0u);
    audio->stopAll();
    const ChannelId again = audio->play("bg", kForever, 0.25); // from the top
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, old);
    audio->setVolume(old, 1.0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    EXPECT_FALSE(audio->playing(old));
    EXPECT_TRUE(audio->playing(again));
}

TEST_F(MixerAudioTest, WithoutASoundNothingPlays) {
    EXPECT_EQ(audio->play("no such id", 0, 1.0), 0u);
    EXPECT_EQ(audio->play("gone", 0, 1.0), 0u);
    EXPECT_EQ(audio->play("gone", 0, 1.0), 0u);        // the failed load is remembered, not retried
    EXPECT_EQ(audio->play("gone", kForever, 1.0), 0u); // nor streams as the music
    EXPECT_TRUE(sounding().empty());
    EXPECT_NE(audio->play("click", 0, 1.0), 0u); // and a good file still plays
}

// With no device the backend is silent: every play returns 0 and nothing fails, and SDL's
// audio is shut again, so no thread of it stays to watch for devices. No device: a driver SDL
// does not know, or ALSA with a configuration that names no device (SDL starts its audio and
// a thread that watches for devices, but no device opens). Each runs in a fresh process, so
// that its driver is the first SDL sees and the process's threads can be counted.
TEST(MixerAudioDeathTest, IsSilentAndLeavesNoAudioThreadWhenNoDeviceOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char tmpl[] = "/tmp/audio-nodevice-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string noDevices = (dir / "asound.conf").string();
    std::ofstream(noDevices) << "# no devices\n";
    const struct {
        const char* driver;
        const char* alsaConfig;
    } cases[] = {{"nonexistent", nullptr}, {"alsa", noDevices.c_str()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EXIT(
            {
                setenv("SDL_AUDIODRIVER", c.driver, 1);
                if (c.alsaConfig) setenv("ALSA_CONFIG_PATH", c.alsaConfig, 1);
                auto audio = makeMixerAudio(ASSETS_DIR, {{"bg", "sounds/bg.wav"}});
                const bool shut = SDL_WasInit(SDL_INIT_AUDIO) == 0;
                const auto threads = std::distance(fs::directory_iterator("/proc/self/task"),
                                                   fs::directory_iterator());
                const ChannelId ch = audio->play("bg", kForever, 1.0);
                audio->setVolume(ch, 0.5);
                audio->setVolume(1, 0.5);
                const bool silent = ch == 0 && !audio->playing(ch) && !audio->playing(1);
                audio->stopAll();
                audio.reset();
                std::fprintf(stderr, "shut %d, threads %ld, silent %d\n", shut, long(threads),
                             silent);
                std::exit(silent && shut && threads == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "audio: no sound");
    }
    fs::remove_all(dir);
}

// Sound files that are no sound: a device without end, a FIFO that nobody writes to, a folder.
// Neither backend blocks on them or reads them without end: the recording one leaves them
// out, the mixer plays nothing for them as an effect or as the music and names them, and a
// good file still plays. The asset folder is the root folder here, so that all of them lie
// inside it. Run in a fresh process under an alarm, so that a read that blocks fails the test
// instead of hanging it.
TEST(UnusableSoundFilesDeathTest, AreNoSoundAndBlockNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char tmpl[] = "/tmp/audio-unusable-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string fifo = (dir / "fifo.wav").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto inRoot = [](const std::string& path) { return path.substr(1); };
    const std::string good = inRoot(std::string(ASSETS_DIR) + "/sounds/butsound.wav");
    const struct {
        const char* label;
        std::string path;
    } cases[] = {{"device", "dev/zero"}, {"fifo", inRoot(fifo)}, {"folder", inRoot(dir)}};
    auto check = [&] {
        alarm(60);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int wrong = 0;
        for (const auto& c : cases) {
            const std::map<std::string, std::string> files = {
                {"effect", c.path}, {"music", c.path}, {"good", good}};
            const auto durations = soundDurationsMs("/", files);
            if (durations.size() != 1 || !durations.count("good")) {
                std::fprintf(stderr, "%s: kept as a sound\n", c.label);
                ++wrong;
            }
            auto audio = makeMixerAudio("/", files);
            if (audio->play("effect", 0, 1.0) != 0 || audio->play("music", kForever, 1.0) != 0 ||
                audio->play("good", 0, 1.0) == 0) {
                std::fprintf(stderr, "%s: played wrongly\n", c.label);
                ++wrong;
            }
        }
        fs::remove_all(dir); // the child's own folder
        std::exit(wrong ? 1 : 0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0),
                "audio: cannot load /dev/zero \\(is not a regular file\\).*fifo.wav");
    fs::remove_all(dir);
}

// A sound is read only from inside the asset folder. A file named by an absolute path, with a
// ".." part, or through a link that leads out of the folder is no sound for either backend,
// as an id without a sound: the recording one leaves it out, the mixer plays nothing for it as
// an effect or as the music and names it on one line. Links that stay inside are followed.
TEST(SoundsOutsideTheAssetFolderDeathTest, AreNoSound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char tmpl[] = "/tmp/audio-outside-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path top = tmpl, assets = top / "assets";
    const fs::path real = fs::path(ASSETS_DIR) / "sounds" / "butsound.wav";
    fs::create_directories(assets / "sounds");
    fs::create_directories(top / "elsewhere");
    fs::copy_file(real, assets / "sounds" / "good.wav");
    fs::copy_file(real, top / "outside.wav");
    fs::copy_file(real, top / "elsewhere" / "x.wav");
    fs::create_symlink("good.wav", assets / "sounds" / "inner.wav");
    fs::create_symlink("../../outside.wav", assets / "sounds" / "out.wav");
    fs::create_symlink(top / "outside.wav", assets / "sounds" / "absolute-link.wav");
    fs::create_symlink(top / "elsewhere", assets / "linked");
    const struct {
        const char* id;
        std::string file;
        bool plays;
    } cases[] = {
        {"inside", "sounds/good.wav", true},
        {"link inside", "sounds/inner.wav", true},
        {"absolute", (top / "outside.wav").string(), false},
        {"up and out", "../outside.wav", false},
        {"down, up and out", "sounds/../../outside.wav", false},
        {"up and back in", "sounds/../sounds/good.wav", false},
        {"link out", "sounds/out.wav", false},
        {"absolute link out", "sounds/absolute-link.wav", false},
        {"folder linked from outside", "linked/x.wav", false},
    };
    std::map<std::string, std::string> files;
    for (const auto& c : cases)
        files[c.id] = c.file;
    auto check = [&] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int wrong = 0;
        const auto durations = soundDurationsMs(assets.string(), files);
        auto audio = makeMixerAudio(assets.string(), files);
        for (const auto& c : cases) {
            const bool effect = audio->play(c.id, 0, 1.0) != 0;
            const bool again = audio->play(c.id, 0, 1.0) != 0; // not named twice
            const bool music = audio->play(c.id, kForever, 1.0) != 0;
            audio->stopAll();
            if (durations.count(c.id) != size_t(c.plays) || effect != c.plays || again != c.plays ||
                music != c.plays) {
                std::fprintf(stderr, "%s: %s\n", c.id, c.plays ? "silent" : "played");
                ++wrong;
            }
        }
        fs::remove_all(top); // the child's own folder
        std::exit(wrong ? 1 : 0);
    };
    const std::string lines = "audio: cannot load [^\n]*/outside.wav \\(is an absolute path, "
                              "not a file inside [^\n]*/assets\\)\n"
                              ".*\\.\\./outside.wav \\(goes out of [^\n]* through \"\\.\\.\"\\)\n"
                              ".*sounds/out.wav \\(is a link that leads out of [^\n]*/assets\\)\n"
                              ".*linked/x.wav \\(is a link that leads out of";
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), lines);
    fs::remove_all(top);
}

// ------------------------------------------------------------------------------------------
// An audio whose device opens late: what was asked before starts once it is open.

TEST(LateAudio, WhatWasPlayedBeforeTheDeviceOpenedStartsWhenItOpens) {
    RecordingAudio* device = nullptr;
    int opened = 0;
    auto audio = makeLateAudio([&] {
        ++opened;
        auto d = std::make_unique<RecordingAudio>(
            std::map<std::string, double>{{"click", 100}, {"bg", 2000}, {"door", 300}});
        device = d.get();
        return d;
    });
    const ChannelId music = audio->play("bg", kForever, 0.8);
    const ChannelId gone = audio->play("door", 0, 1);
    EXPECT_NE(music, 0u);
    EXPECT_TRUE(audio->playing(music)) << "waiting for the device counts as playing";
    audio->setVolume(music, 0.3);
    EXPECT_EQ(opened, 0) << "no device before it is asked to open";
    audio->stopAll(); // ends what was asked so far: the door never starts
    EXPECT_FALSE(audio->playing(gone));
    const ChannelId again = audio->play("bg", kForever, 0.6);
    const ChannelId click = audio->play("click", 0, 0.5);
    audio->setVolume(again, 0.4);

    audio->openDevice();
    audio->openDevice();
    ASSERT_EQ(opened, 1);
    const std::vector<RecordingAudio::Played> started = device->takeStarted();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].id, "bg");
    EXPECT_DOUBLE_EQ(started[0].volume, 0.4) << "at the volume last set";
    EXPECT_EQ(started[0].repeats, kForever);
    EXPECT_EQ(started[1].id, "click");

    // The channels handed out before reach the device's channels.
    EXPECT_TRUE(audio->playing(again));
    audio->setVolume(again, 0.1);
    EXPECT_DOUBLE_EQ(device->volume(started[0].channel), 0.1);
    device->setTime(100); // the click has ended on the device
    EXPECT_FALSE(audio->playing(click));
    EXPECT_FALSE(audio->playing(music));

    // From now on straight through.
    const ChannelId later = audio->play("door", 0, 0.7);
    ASSERT_EQ(device->takeStarted().size(), 1u);
    EXPECT_TRUE(audio->playing(later));
}

} // namespace
