// The recording audio backend (headless runs and tests) and the WAV durations it runs on.

#include "engine/platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace eng {

namespace {

// At or above this many repeats a sound loops for ever.
constexpr int64_t kForever = int64_t(1) << 30;

double clampVolume(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Duration in ms of a RIFF/WAVE file from its fmt and data chunks; negative when the file is
// not a readable WAV. A data chunk that claims more bytes than the file holds (a file cut
// short, or written by a streaming encoder) counts only the bytes present.
double wavDurationMs(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return -1;
    unsigned char riff[12];
    if (!f.read(reinterpret_cast<char*>(riff), 12)) return -1;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return -1;
    uint32_t rate = 0, blockAlign = 0;
    bool haveFmt = false;
    for (;;) {
        unsigned char head[8];
        if (!f.read(reinterpret_cast<char*>(head), 8)) return -1;
        const uint32_t size = le32(head + 4);
        const std::streamoff body = f.tellg();
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) return -1;
            unsigned char fmt[16];
            if (!f.read(reinterpret_cast<char*>(fmt), 16)) return -1;
            rate = le32(fmt + 4);
            blockAlign = le16(fmt + 12);
            haveFmt = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFmt || rate == 0 || blockAlign == 0) return -1;
            f.seekg(0, std::ios::end);
            const std::streamoff left = f.tellg() - body;
            const uint64_t bytes =
                std::min<uint64_t>(size, uint64_t(std::max<std::streamoff>(left, 0)));
            return double(bytes / blockAlign) * 1000.0 / rate;
        }
        // Chunks are padded to an even size.
        f.seekg(body + std::streamoff(size) + std::streamoff(size & 1));
        if (!f) return -1;
    }
}

} // namespace

std::map<std::string, double> soundDurationsMs(const std::map<std::string, std::string>& files) {
    std::map<std::string, double> out;
    for (const auto& [id, path] : files) {
        const double ms = wavDurationMs(path);
        if (ms >= 0) out[id] = ms; // an unreadable file is no sound at all
    }
    return out;
}

RecordingAudio::RecordingAudio(std::map<std::string, double> durationsMs)
    : durations_(std::move(durationsMs)) {}

ChannelId RecordingAudio::play(const std::string& id, int64_t repeats, double volume) {
    const auto d = durations_.find(id);
    if (d == durations_.end()) return 0;
    const ChannelId ch = next_++;
    const double v = clampVolume(volume);
    const double endsAt = repeats >= kForever
                              ? std::numeric_limits<double>::infinity()
                              : now_ + d->second * double(std::max<int64_t>(repeats, 0) + 1);
    live_[ch] = Live{id, v, endsAt};
    const Played p{id, repeats, v, ch};
    started_.push_back(p);
    history_.push_back(p);
    return ch;
}

void RecordingAudio::setVolume(ChannelId ch, double volume) {
    const auto it = live_.find(ch);
    if (it != live_.end() && now_ < it->second.endsAt) it->second.volume = clampVolume(volume);
}

bool RecordingAudio::playing(ChannelId ch) const {
    const auto it = live_.find(ch);
    return it != live_.end() && now_ < it->second.endsAt;
}

void RecordingAudio::stopAll() {
    for (auto& [ch, live] : live_)
        live.endsAt = std::min(live.endsAt, now_);
    ++stops_;
}

std::vector<RecordingAudio::Played> RecordingAudio::takeStarted() {
    std::vector<Played> out;
    out.swap(started_);
    return out;
}

double RecordingAudio::volume(ChannelId ch) const {
    const auto it = live_.find(ch);
    return it == live_.end() ? -1 : it->second.volume;
}

} // namespace eng
