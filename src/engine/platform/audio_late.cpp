#include "engine/platform/audio.h"

namespace eng {

namespace {

// What is played before the device opens gets a channel numbered far above any device's, which
// maps to the device's channel once it is open; from then on calls go straight through.
class LateAudio final : public Audio {
  public:
    explicit LateAudio(std::function<std::unique_ptr<Audio>()> open) : open_(std::move(open)) {}

    ChannelId play(const std::string& id, int64_t repeats, double volume) override {
        if (device_) return device_->play(id, repeats, volume);
        if (!open_) return 0; // the device would not open
        const ChannelId ch = next_++;
        waiting_.push_back({ch, id, repeats, volume});
        return ch;
    }
    void setVolume(ChannelId ch, double volume) override {
        if (device_) return device_->setVolume(deviceChannel(ch), volume);
        for (Waiting& w : waiting_)
            if (w.channel == ch) w.volume = volume;
    }
    bool playing(ChannelId ch) const override {
        if (!device_) {
            for (const Waiting& w : waiting_)
                if (w.channel == ch) return true;
            return false;
        }
        return device_->playing(deviceChannel(ch));
    }
    void stopAll() override {
        waiting_.clear();
        if (device_) device_->stopAll();
    }
    void openDevice() override {
        if (device_ || !open_) return;
        device_ = open_();
        open_ = nullptr;
        if (!device_) return waiting_.clear();
        for (const Waiting& w : waiting_)
            channels_[w.channel] = device_->play(w.id, w.repeats, w.volume);
        waiting_.clear();
    }

  private:
    ChannelId deviceChannel(ChannelId ch) const {
        auto it = channels_.find(ch);
        return it == channels_.end() ? ch : it->second;
    }
    struct Waiting {
        ChannelId channel;
        std::string id;
        int64_t repeats;
        double volume;
    };
    std::function<std::unique_ptr<Audio>()> open_;
    std::unique_ptr<Audio> device_;
    std::vector<Waiting> waiting_;
    std::map<ChannelId, ChannelId> channels_; // played before the device opened -> the device's
    ChannelId next_ = ChannelId(1) << 62;
};

} // namespace

std::unique_ptr<Audio> makeLateAudio(std::function<std::unique_ptr<Audio>()> open) {
    return std::make_unique<LateAudio>(std::move(open));
}

} // namespace eng
