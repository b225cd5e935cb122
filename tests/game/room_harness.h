// The room through real input: enters the game, then taps, drags and swipes in stage pixels,
// and reads the play screen, its bar and the store.
#pragma once

#include "harness.h"
#include "play/PlayScreen.h"

#include <string>
#include <vector>

class RoomTest : public GameTest {
  protected:
    // Start screen -> how -> game, then past the connectivity wait (the probe is refused,
    // so the bar is set up at the 25th poll).
    void enterRoom(int w = 1280, int h = 768) {
        startGame(refusedUrl("/amfphp/gateway.php"), w, h);
        tap("gameAll.playbtn");
        tap("gameAll.skipbtn");
        wait(2600);
    }
    PlayScreen& games() {
        auto* ps = dynamic_cast<PlayScreen*>(shell().getChildByName("games"));
        EXPECT_NE(ps, nullptr);
        return *ps;
    }
    std::string view() { return games().currentLabel(); }
    eng::DisplayObject* find(const std::string& path) {
        std::string error;
        return eng::resolvePath(*game, path, &error);
    }
    eng::Point centre(const std::string& path) {
        eng::DisplayObject* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->visibleStageBounds().centre() : eng::Point{};
    }
    // A finger that goes down and up at the same point, without waiting afterwards.
    void touch(eng::Point p) {
        game->stage().pointerDown(p);
        game->stage().pointerUp(p);
    }
    // A mouse: the pointer glides from where it rests to `p` in a few moves a frame apart,
    // with the button up.
    void hover(eng::Point p, int steps = 6) {
        auto& stage = game->stage();
        eng::Point from = stage.pointer();
        for (int i = 1; i <= steps; ++i) {
            stage.pointerMove(
                {from.x + (p.x - from.x) * i / steps, from.y + (p.y - from.y) * i / steps});
            wait(16);
        }
    }
    // A mouse click: the pointer moves to `p`, then the button goes down and up there.
    void click(eng::Point p) {
        hover(p);
        touch(p);
        wait(100);
    }
    // A swipe: touch begin and end, with no pointer presses.
    void swipe(double x1, double y1, double x2, double y2) {
        game->stage().touchBegin({x1, y1});
        game->stage().touchEnd({x2, y2});
        wait(100);
    }
    // Presses `from`, moves in steps to `to` and releases there.
    void dragTo(eng::Point from, eng::Point to) {
        auto& stage = game->stage();
        stage.pointerDown(from);
        for (int i = 1; i <= 8; ++i)
            stage.pointerMove({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
        stage.pointerUp(to);
        wait(100);
    }
    void drag(const std::string& itemPath, const std::string& targetPath) {
        dragTo(centre(itemPath), centre(targetPath));
    }
    // Shows `view` as a scene clip would (the view's own entry runs) and lets it settle; a view
    // already shown is left and entered again.
    void go(const std::string& v) {
        if (view() == v) games().showView(v == "main" ? "f1" : "main");
        games().showView(v);
        wait(100);
    }
    // Puts a bar item into the bar as its pick-up would.
    void give(const std::string& item) {
        eng::DisplayObject* o = games().barItem(item);
        ASSERT_NE(o, nullptr) << item;
        o->setVisible(true);
        games().andInvFunc(o);
    }
    std::vector<std::string> bar() { return games().heldItems(); }
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        nlohmann::json now = state();
        for (auto& s : now["sounds"])
            out.push_back(s.get<std::string>());
        return out;
    }
    bool& flag(const std::string& name) {
        bool* f = MyVar::flag(name);
        EXPECT_NE(f, nullptr) << name;
        static bool none = false;
        return f ? *f : none;
    }
};
