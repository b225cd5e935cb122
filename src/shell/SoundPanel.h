// The volume panel: a music slider and an effects slider, each a knob dragged along its track,
// and a close button.
#pragma once

#include "engine/core/clip.h"

#include <string>

class Shell;

class SoundPanel : public eng::Clip {
  public:
    // Runs once, after the shell's start-up values exist: reads both volumes from the knobs.
    void setUp();

    // Music knob.
    void dragSlider() { startDrag(music_); }
    void stopSlider() { stopDrag(music_); }
    void setVolume() { update(music_); }
    void setCurVolume() { update(music_); }
    // Effects knob.
    void dragSlider1() { startDrag(effects_); }
    void stopSlider1() { stopDrag(effects_); }
    void setVolume1() { update(effects_); }
    void setCurVolume1() { update(effects_); }

    // For each slider: travel (track width minus knob width) and the drag rectangle.
    struct Slider {
        const char* track;  // instance name of the track
        const char* dragId; // handler names
        const char* stopId;
        const char* stepId;
        void (Shell::*apply)(double);
        double travel = 0;
        eng::Rect dragRect;
        int finger = eng::kMousePointer; // the pointer that holds the knob
    };

  private:
    void wireSlider(Slider& s);
    void startDrag(Slider& s, int finger = eng::kMousePointer);
    void stopDrag(Slider& s);
    void update(Slider& s);
    eng::DisplayObject* knob(const Slider& s) const;
    Shell* shell() const;
    bool setUp_ = false;
    Slider music_;
    Slider effects_;

  public:
    SoundPanel();
};
