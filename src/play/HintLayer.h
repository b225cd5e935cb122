// The hint on the play screen: a soft pulsing ring around the one thing to tap; for a drag,
// the ring around the item and a dotted arrow to where it goes; for a stroke, the ring on its
// first node and the whole stroke as a dotted path, its nodes numbered in order. The layer
// takes no touches: a touch reaches whatever lies beneath it.
//
// A tap hint goes with the next touch anywhere, or after 6 s. A drag or stroke hint goes with a
// touch elsewhere or after 6 s; a touch that begins on its first object keeps it until that
// touch ends.
#pragma once

#include "Plan.h"

#include "engine/core/display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HintLayer : public eng::Container {
  public:
    HintLayer();

    void show(const plan::Action& action);
    void clear();
    plan::Action::Kind kind() const { return kind_; }
    // The dotted instance path of each object the hint points at, in the action's order.
    const std::vector<std::string>& paths() const { return paths_; }

    // Asked on every frame while a hint is shown: true takes it away (a dialog came up).
    std::function<bool()> dismissed;

    void touchBegan(eng::Point at, int pointer);
    void touchEnded(int pointer);

  private:
    void frame();
    void draw(double t);
    plan::Action::Kind kind_ = plan::Action::None;
    std::vector<std::string> paths_;
    std::vector<std::weak_ptr<eng::DisplayObject>> objects_;
    std::shared_ptr<eng::Shape> ring_, trail_;
    std::vector<std::shared_ptr<eng::Text>> numbers_;
    int holding_ = -1; // the pointer of the touch that began on the first object
    double shownAt_ = 0;
};
