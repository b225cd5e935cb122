// The play screen `games`: its frames are the room's views (frame 1 sets up, 2 is "main", N is
// "f" N-2). It owns navigation, the inventory bar, item use, the clock, the help overlay, the
// set checks and the end of the game; scene clips in the views call these operations.
//
// One job per file: Views.cpp (views, arrows, swipes, hotspots, input blocking),
// InventoryBar.cpp (the bar), ItemUse.cpp (pressing, dragging, dropping), ClockHelp.cpp
// (clock, help overlay, set checks, fruit hooks, completion), Hint.cpp (the hint it shows on
// its hint layer, HintLayer.cpp, from the plan of the room, Plan.cpp), Resume.cpp (the game kept
// between runs: saved as it goes, entered again as it was left).
#pragma once

#include "SavedGame.h"
#include "engine/core/clip.h"
#include "engine/core/time.h"
#include "engine/render/ahead_frame.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class Shell;
class Root;
class HintLayer;

// The list of more games (`moreMc`) as the play screen drives it.
class Catalogue {
  public:
    virtual ~Catalogue() = default;
    virtual void Main() = 0;   // fill the list for the category in the play screen's `str`
    virtual void remove() = 0; // empty it
};

// The bar's window in its own space: the four slots at x 100..400. Items are seen only inside
// it, never over the room, however the row stands.
inline constexpr eng::Rect kBarWindow{50, -5, 400, 75};

// The play screen's last frame: its views are frames 2 ("main") to this one ("f37").
inline constexpr int kLastViewFrame = 39;

class PlayScreen : public eng::Clip {
  public:
    PlayScreen();
    ~PlayScreen() override; // lets go of what it attached to the stage

    // The play screen that `o` stands in (itself, a parent or any ancestor), or nullptr.
    static PlayScreen* of(const eng::DisplayObject* o);
    Shell* shell() const;
    Root* root() const;

    // ---- views and navigation
    int fingerX = 0, fingerY = 0; // stage position of the latest touch begin
    bool swipe = false;           // input is blocked
    void DisabledFunc();
    void EnabledFunc();
    void playSound(const std::string& id);
    void remov();
    void SwipeAndTap();
    void showView(const std::string& label);
    void showView(int frame);
    void leftbtnFun();
    void rightbtnFun();
    void downbtnFun();
    // Left, Right and Down keys: a tap on the arrow of that way, where a press would reach it.
    void arrowKeyFun(eng::Event& e);
    void clsbtnfun();
    // How a bar item looks from the flags: used, and the parts it still holds or shows.
    void itemLook(const std::string& item);
    void onTouchBegin(eng::Event& e);
    void onTouchEnd(eng::Event& e);
    // The current view's drop target `box1`, if it has one.
    eng::Clip* target() const;
    // A stroke of the line puzzle is in progress: the touch that ends it turns no view.
    void holdSwipes(bool on) { strokeHeld_ = on; }
    // The views one tap away from the one shown, as frames of this clip (drawn ahead).
    std::vector<eng::AheadFrame> oneTapAway() const;
    // The inspection view a bar item opens when pressed, or nullptr.
    static const char* inspectionOf(const std::string& item);

    // ---- inventory bar
    std::vector<eng::DisplayObject*> invArray;    // the 29 items from position 1
    std::vector<eng::DisplayObject*> andInvArray; // the held items from position 1
    std::map<const eng::DisplayObject*, int> initInd;
    double values = 30; // y of every held item
    int invMoveNum = 0; // 0 idle, 1 left arrow held, 2 right arrow held
    // The arrow was let go: the row glides on as if still held, to `invTarget` (where item 1
    // comes to rest: a slot boundary one slot on from where the arrow was pressed, or the first
    // after where it was let go, whichever lies further).
    bool invGlide = false;
    double invTarget = 100;
    int netCnt = 0;
    eng::TimerId netPoll = 0;
    void andInvFunc(eng::DisplayObject* item);
    void invSpliceFun(eng::DisplayObject* item);
    void invArrangeFun();
    void invRevArrangeFun();
    void invResetFun(size_t k);
    void invMoveFun();
    // The mouse wheel over the bar: each notch is a tap on the arrow of its way.
    void invWheelFun(int notches);
    void invArrowDown(int held);             // invLeftMoves (1), invRightMoves (2)
    void invArrowUp();                       // invLeftStop, invRightStop
    int invArrowFinger = eng::kMousePointer; // the pointer that pressed an arrow last
    double rowX() const;                     // where item 1 stands in the row as it is now
    void invRelaid();                        // after an item came or went while the row scrolls
    bool canScroll(int held) const;
    void invStepWhileMoving(); // the scroll step on the frames only while the row moves
    void checkNetFun();
    void invSetUpFun();
    eng::Container* bar() const;
    eng::DisplayObject* barItem(const std::string& name) const;
    std::vector<std::string> heldItems() const;
    // Where a held item belongs in the row as it stands now (its neighbours' pitch); `fallback`
    // for an item that is not held.
    eng::Point slotOf(const eng::DisplayObject* item, eng::Point fallback) const;

    // ---- item use
    eng::DisplayObject* curinvMc = nullptr;
    eng::Point pressPos;
    eng::TimerId delayTime = 0;
    // `finger`: the pointer that pressed the item; only its release drops it.
    void bstartdrag(eng::DisplayObject* item, int finger = eng::kMousePointer);
    void bstopdrag();
    int dragFinger = eng::kMousePointer;
    void delayFun();
    void Leave();
    // The inspection view a press on `item` opens, or nullptr when a press lifts it.
    const char* inspectionOf(const eng::DisplayObject& item) const;

    // ---- hint
    HintLayer* hint() const { return hint_.get(); }
    void showHint();
    void clearHint();

    // On an inspection view: the bar items that hide while they are inspected there.
    void hideInspected();

    // ---- clock, help overlay, checks, completion
    eng::TimerId gtime = 0;
    int sec = 0, min = 0;
    std::string ssec, smin;
    std::string str; // the chosen catalogue category, "1" to "4"
    void gtimefun();
    void showClock(); // `times` shows MyVar::gcount as minutes and seconds
    void helpFunc();
    void helpEnaFun();
    void helpDisFun();
    void helpClsFunc();
    void mgamesfun();
    void wthrwfun();
    void musicFunc();
    void instFunc();
    void inscloseFunc();
    void instMcClsFunc();
    void clickFunc(eng::DisplayObject* item);
    void catcloseFunc();
    void closeFunc();
    void wthrwClsFunc();
    void hintFunc();      // the overlay's hint button: closes the overlay and shows one hint
    void checkfun(int n); // checkfun1 .. checkfun8
    void FruitFun();
    void PaintFun();
    void callCong();

    // ---- the game kept between runs
    // The game as it stands now.
    SavedGame snapshot() const;
    // Keeps the game in the save slot when its progress (a flag, a slot, the bar) changed since
    // it was last kept, or when `now` asks (the background, the end of the run). Only at rest,
    // between two of the player's actions, so that a save never holds half of one: a save
    // asked for while something moves is made once it comes to rest.
    void keepSaved(bool now = false);
    // No input blocked, nothing dragged, moving, scrolling or waiting on a delay.
    bool atRest() const;

  private:
    bool strokeHeld_ = false;
    std::shared_ptr<HintLayer> hint_;

    std::string keptProgress_; // the progress last kept (or entered with)
    bool keepAsked_ = false;   // a save was asked for while the game was not at rest
    void resumeStore(const SavedGame& g);
    void resumeBar(const SavedGame& g);
    void watchProgress();
    // Where each finger still down began its touch, in whole stage pixels as fingerX and
    // fingerY: a swipe is judged from its own finger's begin, once.
    std::map<int, eng::Point> touchStarts_;
    void setUp();
    void enterView();
    void setUpBar();
    void setUpClock();
    void setUpHelp();
    void setUpHint();
    eng::Container* part(const std::string& name) const;
};

// Wires a tap on `o` under the handler name `id` (once, however often it is called).
void wireTap(eng::DisplayObject* o, const std::string& id, std::function<void()> fn);
