// Sounds by id on mixer channels with their own volume; stop all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

using ChannelId = uint64_t; // 0: nothing is playing on it

// The sample rate every sound of the game is made at (tools/make_sounds), and the one the
// mixer runs at.
constexpr int kSoundRate = 22050;
// The largest sound file read; a larger one, or one that is not a regular file, is no sound.
constexpr size_t kMaxSoundFileBytes = size_t(32) << 20;

class Audio {
  public:
    virtual ~Audio() = default;
    // Plays the sound with library id `id` from its start, `repeats` extra times after the
    // first (a huge count loops for ever), at `volume` 0..1. An id without a sound, or no
    // audio device, plays nothing and returns 0.
    virtual ChannelId play(const std::string& id, int64_t repeats, double volume) = 0;
    virtual void setVolume(ChannelId ch, double volume) = 0; // no effect once it ended
    virtual bool playing(ChannelId ch) const = 0;
    virtual void stopAll() = 0;
    // Opens the sound device of an audio made to open it late (makeLateAudio); nothing for
    // any other. A window calls it once its first frame is shown.
    virtual void openDevice() {}
};

// Real playback through SDL_mixer, sounds loaded from files by id: effects are read whole on
// their first play, a sound that loops for ever is streamed from its file as the music (one
// music at a time). `soundFiles` names each id's file inside `folder` (the asset folder); only
// regular files of at most 32 MB inside it are read, so a file named by an absolute path,
// through "..", or by a link that leads out of the folder plays as an id without a sound (said
// once, on one line). Silent (every play returns 0) when no audio device opens.
std::unique_ptr<Audio> makeMixerAudio(const std::string& folder,
                                      const std::map<std::string, std::string>& soundFiles);

// An audio whose device opens only at openDevice(), made then by `open`, so that opening it
// does not hold up the first frame. What is played before that starts once the device is
// open, in order, at the volume last set (what was stopped meanwhile does not start); until
// then each such channel counts as playing.
std::unique_ptr<Audio> makeLateAudio(std::function<std::unique_ptr<Audio>()> open);

// For headless runs and tests: remembers what was started, on which channel and volume.
class RecordingAudio : public Audio {
  public:
    explicit RecordingAudio(std::map<std::string, double> durationsMs = {});
    // Each sound's duration found on its first play by `durationMs` (negative: no such sound),
    // so that a headless start reads no sound file it does not play.
    explicit RecordingAudio(std::function<double(const std::string& id)> durationMs);
    struct Played {
        std::string id;
        int64_t repeats;
        double volume;
        ChannelId channel;
    };
    ChannelId play(const std::string& id, int64_t repeats, double volume) override;
    void setVolume(ChannelId ch, double volume) override;
    bool playing(ChannelId ch) const override;
    void stopAll() override;

    // Channels end on their own after their duration on the clock given here (virtual ms).
    void setTime(double nowMs) { now_ = nowMs; }
    std::vector<Played> takeStarted(); // started since the last call, in order
    const std::vector<Played>& history() const { return history_; }
    double volume(ChannelId ch) const; // last volume set, -1 when unknown
    int stopAllCount() const { return stops_; }

  private:
    struct Live {
        std::string id;
        double volume, endsAt;
    };
    std::map<std::string, double> durations_; // negative: no sound
    std::function<double(const std::string&)> durationOf_;
    std::map<ChannelId, Live> live_;
    std::vector<Played> started_, history_;
    ChannelId next_ = 1;
    double now_ = 0;
    int stops_ = 0;
};

// Durations of the sound files (each named inside `folder`, read as makeMixerAudio reads them),
// for the recording backend; files that are unreadable or not inside the folder are left out.
std::map<std::string, double> soundDurationsMs(const std::string& folder,
                                               const std::map<std::string, std::string>& files);
// The same for the one file of sound `id` in `files`: negative when it has none, or its file
// is unreadable or not inside the folder.
double soundDurationMs(const std::string& folder, const std::map<std::string, std::string>& files,
                       const std::string& id);

} // namespace eng
