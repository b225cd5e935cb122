#include "SoundPanel.h"

#include "Shell.h"
#include "engine/run/runtime.h"

#include <algorithm>
#include <cmath>

using eng::rt;

SoundPanel::SoundPanel()
    : music_{"track_mc", "dragSlider", "stopSlider", "setVolume", &Shell::setMusicVolume, 0, {}},
      effects_{"sound_mc", "dragSlider1", "stopSlider1", "setVolume1", &Shell::setEffectsVolume, 0,
               {}} {
    addFrameScript(1, [this] { stop(); });
}

Shell* SoundPanel::shell() const {
    return dynamic_cast<Shell*>(parent());
}

eng::DisplayObject* SoundPanel::knob(const Slider& s) const {
    auto* track = dynamic_cast<eng::Container*>(getChildByName(s.track));
    return track ? track->getChildByName("slider_mc") : nullptr;
}

void SoundPanel::setUp() {
    if (setUp_) return;
    setUp_ = true;
    if (auto* close = getChildByName("cls"))
        close->on("tap", "soundClsFun", [this](eng::Event&) {
            if (shell()) shell()->soundClsFun();
        });
    for (Slider* s : {&music_, &effects_})
        wireSlider(*s);
}

void SoundPanel::wireSlider(Slider& s) {
    eng::DisplayObject* track = getChildByName(s.track);
    eng::DisplayObject* k = knob(s);
    if (!track || !k) return;
    eng::Rect bounds = track->getBounds(track);
    // Curved outlines measure a hair off their authored size; a micro-pixel is no travel.
    s.travel = std::max(1.0, std::round((bounds.w - k->width()) * 1e6) / 1e6);
    s.dragRect = eng::Rect{0, bounds.y, s.travel, 0};
    update(s);
    k->on("press", s.dragId, [this, &s](eng::Event& e) { startDrag(s, e.pointer); });
}

// The knob follows the finger that pressed it, and that finger's release lets it go. The stage
// drags one thing at a time: a second knob pressed meanwhile takes the drag over, and the first
// finger's release then leaves the second knob held.
void SoundPanel::startDrag(Slider& s, int finger) {
    eng::DisplayObject* k = knob(s);
    if (!k) return;
    s.finger = finger;
    rt().stage().startDrag(k, s.dragRect);
    rt().clock().addStep(this, s.stepId, [this, &s] { update(s); });
    rt().stage().on("release", s.stopId, [this, &s](eng::Event& e) {
        if (e.pointer == s.finger) stopDrag(s);
    });
}

void SoundPanel::stopDrag(Slider& s) {
    // The last position counts even when no frame passed since the knob last moved.
    update(s);
    if (eng::DisplayObject* k = knob(s); k && rt().stage().dragged() == k) rt().stage().stopDrag();
    rt().clock().removeStep(this, s.stepId);
    rt().stage().off("release", s.stopId);
}

void SoundPanel::update(Slider& s) {
    eng::DisplayObject* k = knob(s);
    if (!k || !shell()) return;
    double volume = std::clamp(k->x() / s.travel, 0.0, 1.0);
    (shell()->*s.apply)(volume);
    if (auto* c = k->asContainer())
        if (auto* txt = dynamic_cast<eng::Text*>(c->getChildByName("txt")))
            txt->setText(std::to_string(static_cast<int>(std::lround(volume * 100))));
}
