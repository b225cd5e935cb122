// The recording audio backend (headless runs and tests) and the WAV durations it runs on.

#include "engine/platform/audio.h"

#include "engine/core/safe_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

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

// Duration in ms of a RIFF/WAVE file from its fmt and data chunks; negative when the bytes
// are not a readable WAV. A data chunk that claims more bytes than the file holds (a file cut
// short, or written by a streaming encoder) counts only the bytes present.
double wavDurationMs(std::string_view file) {
    auto bytes = [&](size_t at) {
        return reinterpret_cast<const unsigned char*>(file.data() + at);
    };
    if (file.size() < 12) return -1;
    if (std::memcmp(bytes(0), "RIFF", 4) != 0 || std::memcmp(bytes(8), "WAVE", 4) != 0) return -1;
    uint32_t rate = 0, blockAlign = 0;
    bool haveFmt = false;
    size_t at = 12;
    while (file.size() - at >= 8) {
        const uint32_t size = le32(bytes(at + 4));
        const size_t body = at + 8;
        const size_t left = file.size() - body;
        if (std::memcmp(bytes(at), "fmt ", 4) == 0) {
            if (size < 16 || left < 16) return -1;
            rate = le32(bytes(body + 4));
            blockAlign = le16(bytes(body + 12));
            haveFmt = true;
        } else if (std::memcmp(bytes(at), "data", 4) == 0) {
            if (!haveFmt || rate == 0 || blockAlign == 0) return -1;
            return double(std::min<uint64_t>(size, left) / blockAlign) * 1000.0 / rate;
        }
        // Chunks are padded to an even size.
        const uint64_t next = uint64_t(body) + size + (size & 1);
        if (next > file.size()) return -1;
        at = size_t(next);
    }
    return -1;
}

} // namespace

double soundDurationMs(const std::string& folder, const std::map<std::string, std::string>& files,
                       const std::string& id) {
    const auto path = files.find(id);
    if (path == files.end()) return -1;
    const auto file = readFileInside(folder, path->second, kMaxSoundFileBytes);
    return file ? wavDurationMs(*file) : -1;
}

std::map<std::string, double> soundDurationsMs(const std::string& folder,
                                               const std::map<std::string, std::string>& files) {
    std::map<std::string, double> out;
    for (const auto& [id, path] : files) {
        const double ms = soundDurationMs(folder, files, id);
        if (ms >= 0) out[id] = ms; // an unreadable file is no sound at all
    }
    return out;
}

RecordingAudio::RecordingAudio(std::map<std::string, double> durationsMs)
    : durations_(std::move(durationsMs)) {}

RecordingAudio::RecordingAudio(std::function<double(const std::string& id)> durationMs)
    : durationOf_(std::move(durationMs)) {}

ChannelId RecordingAudio::play(const std::string& id, int64_t repeats, double volume) {
    auto d = durations_.find(id);
    if (d == durations_.end() && durationOf_) d = durations_.emplace(id, durationOf_(id)).first;
    if (d == durations_.end() || d->second < 0) return 0;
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
