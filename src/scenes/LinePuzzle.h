// The one-stroke puzzle of "f8": ten nodes, eighteen edges. A stroke from a node draws a
// rubber band; each open edge it touches is drawn for good and the stroke goes on from there.
// Lifting the finger with every edge drawn solves it; with any edge left, wipes it.
#pragma once

#include "engine/core/clip.h"

#include <array>
#include <vector>

class LinePuzzle : public eng::Clip {
  public:
    LinePuzzle();
    ~LinePuzzle() override;

    eng::Clip* mclip = nullptr;            // the board holding the nodes m1 .. m10
    std::shared_ptr<eng::Shape> sp, ln;    // the rubber band, the drawn edges
    eng::Clip* temp = nullptr;             // the node the stroke stands on
    int finger = eng::kMousePointer;       // the pointer drawing the stroke
    std::array<std::vector<int>, 11> pArr; // open edges of node 1 .. 10

    void fun3();
    // A stroke follows the pointer that pressed its first node; other fingers' moves and
    // releases leave it.
    void down_fun(eng::Clip* node, int pointer = eng::kMousePointer);
    void move_fun();
    void up_fun();

  private:
    eng::Clip* node(int n) const;
    int numOf(const eng::Clip* n) const;
    void reset();
};
