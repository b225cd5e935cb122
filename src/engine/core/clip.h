// Clips: containers with a timeline of frames, labels and frame scripts.
//
// Entry rules: a child that the library places over a span of frames is the same instance
// across that span; entering a frame from outside a span builds that span's child fresh and
// unwired. A frame's script runs each time the frame is entered, after the frame's children
// are in place and before the scripts of children built for it.
#pragma once

#include "engine/core/display.h"

#include <functional>
#include <map>
#include <string>

namespace eng {

struct SymbolDef;
struct Span;

class Clip : public Container {
  public:
    Clip() = default;
    ~Clip() override;

    void stop() { playing_ = false; }
    void play() { playing_ = totalFrames() > 1; }
    bool isPlaying() const { return playing_ && totalFrames() > 1; }
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();
    int currentFrame() const { return current_; }
    std::string currentLabel() const; // label of the current frame or the nearest before it
    int totalFrames() const;
    int frameOfLabel(const std::string& label) const; // 0 when the label does not exist
    const SymbolDef* definition() const { return def_; }

    // One step of the timeline, once per displayed frame: a playing clip moves on one frame
    // and wraps from its last frame to its first.
    void advance();

    // Used by the library when it builds the clip.
    void attach(const SymbolDef* def);
    void runPendingScripts();

  protected:
    // Behaviour types add their scripts in their constructors.
    void addFrameScript(int frame, std::function<void()> fn);
    void addFrameScript(const std::string& label, std::function<void()> fn);
    void childAdded(DisplayObject* child) override;

  private:
    void enterFrame(int frame);
    void runScripts(int frame);
    int clampFrame(int f) const;
    struct Slot {
        const Span* span;
        ObjPtr obj;
    };
    const SymbolDef* def_ = nullptr;
    int current_ = 0;
    bool playing_ = true;
    bool pendingScript_ = false;
    bool entering_ = false;
    std::vector<Slot> slots_;
    std::map<int, std::vector<std::function<void()>>> scripts_;
    std::vector<std::pair<std::string, std::function<void()>>> labelScripts_;
};

} // namespace eng
