// Real playback through SDL_mixer.
//
// A ChannelId names one playback, not a mixer channel: it packs the channel with that
// channel's generation, which grows each time a sound starts on it. An id whose channel has
// since been reused, or whose sound has ended, no longer reaches the channel.
//
// A sound played to loop for ever is the music: it streams from its file on the mixer's music
// stream (one at a time, a new one takes over), under the channel number just past the
// effects'. Effects are read whole (bounded, regular files only) and decoded from memory. Every
// file is read only from inside the asset folder.

#include "engine/platform/audio.h"

#include "engine/core/safe_io.h"
#include "engine/platform/late_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace eng {

namespace {

constexpr int kChannels = 32;
constexpr int64_t kForever = int64_t(1) << 30; // at or above: loop for ever
constexpr ChannelId kChannelBits = 6;          // 2^6 > kChannels: the music is kChannels
constexpr int kMusic = kChannels;
// The mixer and its codecs are loaded when the sound device first opens, after the first frame.
#ifndef ESCAPE_ROOM_MIXER_SONAME
#define ESCAPE_ROOM_MIXER_SONAME "libSDL2_mixer-2.0.so.0"
#endif
#define MIXER_FUNCTIONS(X)                                                                         \
    X(OpenAudioDevice, Mix_OpenAudioDevice)                                                        \
    X(CloseAudio, Mix_CloseAudio)                                                                  \
    X(AllocateChannels, Mix_AllocateChannels)                                                      \
    X(LoadWAV_RW, Mix_LoadWAV_RW)                                                                  \
    X(FreeChunk, Mix_FreeChunk)                                                                    \
    X(LoadMUS_RW, Mix_LoadMUS_RW)                                                                  \
    X(FreeMusic, Mix_FreeMusic)                                                                    \
    X(PlayChannel, Mix_PlayChannel)                                                                \
    X(PlayMusic, Mix_PlayMusic)                                                                    \
    X(HaltChannel, Mix_HaltChannel)                                                                \
    X(HaltMusic, Mix_HaltMusic)                                                                    \
    X(Playing, Mix_Playing)                                                                        \
    X(PlayingMusic, Mix_PlayingMusic)                                                              \
    X(Volume, Mix_Volume)                                                                          \
    X(VolumeMusic, Mix_VolumeMusic)

struct Mixer {
    MIXER_FUNCTIONS(ESCAPE_ROOM_LATE_MEMBER)
};

const Mixer* mixer(std::string* why) {
    static const LateTable<Mixer> table(ESCAPE_ROOM_MIXER_SONAME, [](LateLibrary& lib, Mixer& fns) {
        MIXER_FUNCTIONS(ESCAPE_ROOM_LATE_RESOLVE)
    });
    return table.get(why);
}

// Says why a sound file does not play, its name and the library's words escaped.
void cannotLoad(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "audio: cannot load %s (%s)\n", printable(path, 400).c_str(),
                 printable(why, 400).c_str());
}

// The music file, inside `folder`, opened for streaming when it is a regular file of a bounded
// size; nullptr otherwise (a device, a FIFO or a folder is never waited on, nothing outside the
// folder is opened). The stream owns the file.
SDL_RWops* openMusicFile(const std::string& folder, const std::string& file, std::string* error) {
    const int fd = openFileInside(folder, file, kMaxSoundFileBytes, error);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        *error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) {
        *error = SDL_GetError();
        std::fclose(f);
    }
    return rw;
}

int mixVolume(double v) {
    if (std::isnan(v)) return 0;
    return int(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
}

class MixerAudio final : public Audio {
  public:
    MixerAudio(const std::string& folder, const std::map<std::string, std::string>& files)
        : folder_(folder), files_(files) {
        std::string why;
        mix_ = mixer(&why);
        if (!mix_) {
            std::fprintf(stderr, "audio: no sound (%s)\n", why.c_str());
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: no sound (%s)\n", printable(SDL_GetError()).c_str());
            return;
        }
        // The mixer runs at the rate and format the sounds are made in, so nothing is
        // converted when they load; SDL adapts the device behind it.
        if (mix_->OpenAudioDevice(kSoundRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
            std::fprintf(stderr, "audio: no sound (%s)\n", printable(SDL_GetError()).c_str());
            // Without a device the game is silent; SDL's audio would only keep a thread
            // watching for devices to come.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        subsystem_ = true;
        open_ = true;
        mix_->AllocateChannels(kChannels);
        generation_.assign(kChannels + 1, 0);
    }

    ~MixerAudio() override {
        if (open_) {
            mix_->HaltChannel(-1);
            mix_->HaltMusic();
            for (auto& [id, chunk] : chunks_)
                if (chunk) mix_->FreeChunk(chunk);
            if (music_) mix_->FreeMusic(music_);
            mix_->CloseAudio();
        }
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    ChannelId play(const std::string& id, int64_t repeats, double volume) override {
        if (!open_) return 0;
        if (repeats >= kForever) return playMusic(id, volume);
        Mix_Chunk* chunk = load(id);
        if (!chunk) return 0;
        // Choose the free channel here, so that its volume is set before the sound starts.
        int ch = 0;
        while (ch < kChannels && mix_->Playing(ch))
            ++ch;
        if (ch == kChannels) return 0; // every channel busy: this effect is dropped
        const int loops = int(std::max<int64_t>(repeats, 0));
        mix_->Volume(ch, mixVolume(volume));
        if (mix_->PlayChannel(ch, chunk, loops) < 0) return 0;
        return (++generation_[size_t(ch)] << kChannelBits) | ChannelId(ch);
    }

    void setVolume(ChannelId id, double volume) override {
        const int ch = current(id);
        if (ch == kMusic)
            mix_->VolumeMusic(mixVolume(volume));
        else if (ch >= 0)
            mix_->Volume(ch, mixVolume(volume));
    }

    bool playing(ChannelId id) const override { return current(id) >= 0; }

    void stopAll() override {
        if (!open_) return;
        mix_->HaltChannel(-1);
        mix_->HaltMusic();
    }

  private:
    // The channel that `id` names while its playback still sounds; -1 otherwise.
    int current(ChannelId id) const {
        if (!open_ || id == 0) return -1;
        const ChannelId ch = id & ((ChannelId(1) << kChannelBits) - 1);
        if (ch > ChannelId(kMusic) || generation_[ch] != id >> kChannelBits) return -1;
        if (ch == ChannelId(kMusic)) return mix_->PlayingMusic() ? kMusic : -1;
        return mix_->Playing(int(ch)) ? int(ch) : -1;
    }

    // Streams `id` from its file, looping, in place of any music before it. A file that does
    // not open stays silent and is not tried again.
    ChannelId playMusic(const std::string& id, double volume) {
        if (musicId_ != id) {
            mix_->HaltMusic();
            if (music_) mix_->FreeMusic(music_);
            music_ = nullptr;
            musicId_ = id;
            const auto file = files_.find(id);
            if (file == files_.end()) return 0;
            std::string error;
            if (SDL_RWops* rw = openMusicFile(folder_, file->second, &error)) {
                music_ = mix_->LoadMUS_RW(rw, 1);
                if (!music_) error = SDL_GetError();
            }
            if (!music_) cannotLoad(pathOf(file->second), error);
        }
        if (!music_) return 0;
        mix_->VolumeMusic(mixVolume(volume));
        if (mix_->PlayMusic(music_, -1) < 0) return 0;
        return (++generation_[kMusic] << kChannelBits) | ChannelId(kMusic);
    }

    // Each file is read once, on its first play; a file that fails to load stays silent.
    Mix_Chunk* load(const std::string& id) {
        const auto cached = chunks_.find(id);
        if (cached != chunks_.end()) return cached->second;
        const auto file = files_.find(id);
        if (file == files_.end()) return nullptr;
        Mix_Chunk* chunk = nullptr;
        std::string error;
        if (auto bytes = readFileInside(folder_, file->second, kMaxSoundFileBytes, &error)) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
            chunk = rw ? mix_->LoadWAV_RW(rw, 1) : nullptr; // decoded into the chunk's own memory
            if (!chunk) error = SDL_GetError();
        }
        if (!chunk) cannotLoad(pathOf(file->second), error);
        chunks_[id] = chunk;
        return chunk;
    }

    // A sound's file as a message names it: in the asset folder.
    std::string pathOf(const std::string& file) const {
        return folder_.empty() ? file : (std::filesystem::path(folder_) / file).string();
    }

    std::string folder_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::string musicId_; // the sound id `music_` was opened for
    Mix_Music* music_ = nullptr;
    std::vector<ChannelId> generation_;
    const Mixer* mix_ = nullptr; // while open_, the mixer's functions
    bool subsystem_ = false, open_ = false;
};

} // namespace

std::unique_ptr<Audio> makeMixerAudio(const std::string& folder,
                                      const std::map<std::string, std::string>& soundFiles) {
    return std::make_unique<MixerAudio>(folder, soundFiles);
}

} // namespace eng
