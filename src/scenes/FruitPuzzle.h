// The colour-clue card of "f34": frame 1 takes the crayons and the card; once both lie there,
// frame 2 is the puzzle. Tap a crayon, which then floats after the finger, and tap its fruit,
// which is painted. Four fruits painted earn the fifth clue.
#pragma once

#include "engine/core/clip.h"

#include <array>

class FruitPuzzle : public eng::Clip {
  public:
    FruitPuzzle();

    struct Colour {
        const char* crayon; // a1 .. d1
        const char* fruit;  // a2 .. d2
        const char* done;   // its flag
        const char* tap;    // its tap handler's name
        const char* follow; // its follow handler's name
        int tapCount = 0, correct = 0;
        eng::DisplayObject* carried = nullptr;
    };
    std::array<Colour, 4> colours;
    eng::DisplayObject* DragMc = nullptr;

    void checkClkFun(size_t colour, eng::DisplayObject* element);
    void MoveFun();
    void FunFalse();

  private:
    void startPuzzle();
    void wireCrayon(size_t colour);
    void follow(size_t colour);             // the colour's follow handler, until its element rests
    void primaryMoved(const eng::Event& e); // MoveFun, for the primary pointer's moves only
    int numOf(size_t colour, const eng::DisplayObject* element) const;
};

// The fruits of the card: they rest on their painted frame once painted.
void registerFruitPuzzle();
