// Real playback through SDL_mixer.
//
// A ChannelId names one playback, not a mixer channel: it packs the channel with that
// channel's generation, which grows each time a sound starts on it. An id whose channel has
// since been reused, or whose sound has ended, no longer reaches the channel.

#include "engine/platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

constexpr int kChannels = 32;
constexpr int64_t kForever = int64_t(1) << 30; // at or above: loop for ever
constexpr ChannelId kChannelBits = 6;          // 2^6 >= kChannels

int mixVolume(double v) {
    if (std::isnan(v)) return 0;
    return int(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
}

class MixerAudio final : public Audio {
  public:
    explicit MixerAudio(const std::map<std::string, std::string>& files) : files_(files) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: no sound (%s)\n", SDL_GetError());
            return;
        }
        subsystem_ = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            std::fprintf(stderr, "audio: no sound (%s)\n", Mix_GetError());
            return;
        }
        open_ = true;
        Mix_AllocateChannels(kChannels);
        generation_.assign(kChannels, 0);
    }

    ~MixerAudio() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (auto& [id, chunk] : chunks_)
                if (chunk) Mix_FreeChunk(chunk);
            Mix_CloseAudio();
        }
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    ChannelId play(const std::string& id, int64_t repeats, double volume) override {
        if (!open_) return 0;
        Mix_Chunk* chunk = load(id);
        if (!chunk) return 0;
        // Choose the free channel here, so that its volume is set before the sound starts.
        int ch = 0;
        while (ch < kChannels && Mix_Playing(ch))
            ++ch;
        if (ch == kChannels) return 0; // every channel busy: this effect is dropped
        const int loops = repeats >= kForever ? -1 : int(std::max<int64_t>(repeats, 0));
        Mix_Volume(ch, mixVolume(volume));
        if (Mix_PlayChannel(ch, chunk, loops) < 0) return 0;
        return (++generation_[size_t(ch)] << kChannelBits) | ChannelId(ch);
    }

    void setVolume(ChannelId id, double volume) override {
        const int ch = current(id);
        if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
    }

    bool playing(ChannelId id) const override { return current(id) >= 0; }

    void stopAll() override {
        if (open_) Mix_HaltChannel(-1);
    }

  private:
    // The channel that `id` names while its playback still sounds; -1 otherwise.
    int current(ChannelId id) const {
        if (!open_ || id == 0) return -1;
        const ChannelId ch = id & ((ChannelId(1) << kChannelBits) - 1);
        if (ch >= ChannelId(kChannels) || generation_[ch] != id >> kChannelBits) return -1;
        return Mix_Playing(int(ch)) ? int(ch) : -1;
    }

    // Each file is read once, on its first play; a file that fails to load stays silent.
    Mix_Chunk* load(const std::string& id) {
        const auto cached = chunks_.find(id);
        if (cached != chunks_.end()) return cached->second;
        const auto file = files_.find(id);
        if (file == files_.end()) return nullptr;
        Mix_Chunk* chunk = Mix_LoadWAV(file->second.c_str());
        if (!chunk)
            std::fprintf(stderr, "audio: cannot load %s (%s)\n", file->second.c_str(),
                         Mix_GetError());
        chunks_[id] = chunk;
        return chunk;
    }

    std::map<std::string, std::string> files_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<ChannelId> generation_;
    bool subsystem_ = false, open_ = false;
};

} // namespace

std::unique_ptr<Audio> makeMixerAudio(const std::map<std::string, std::string>& soundFiles) {
    return std::make_unique<MixerAudio>(soundFiles);
}

} // namespace eng
