// What the player sees of the room's art, measured in the pixels the headless game paints, at
// the window's size and at the smallest design size: every clue's code stands whole on its
// note, clear of the picture of its lockbox; every bar item lies inside its slot's frame; a
// key turned in a keyhole goes with its door; nothing of an inspection view's table lies
// under the close button.
#include "room_harness.h"

#include "engine/render/render.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct Size {
    int w, h;
};
// Each test runs its whole course at both sizes. Margins are given in design units, so they scale
// with the stage: 3 units are 4.8 pixels on a stage 1280 wide and 3 pixels on one 800 wide.
const Size kSizes[] = {{1280, 768}, {800, 480}};

// Moves every edge out by `d`, so the width and height grow by twice that: (10, 10, 20 x 20) with
// 2 gives (8, 8, 24 x 24). A negative `d` shrinks the rectangle, which is how the note's margin is
// made.
eng::Rect inflate(eng::Rect r, double d) {
    return eng::Rect{r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d};
}
// Shared edges count as inside. An empty rectangle is judged by its position alone, so callers
// check separately that something was painted.
bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}
// Coordinates are cut to whole pixels, so two edges that differ by a fraction can read the same in
// a failure message.
std::string str(const eng::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
           std::to_string(int(r.w)) + " x " + std::to_string(int(r.h)) + ")";
}

class ArtTest : public RoomTest {
  protected:
    // The stage pixels inside `area` (the whole stage when empty) that the object paints at
    // least half opaque, its soft shadows left out; empty when it is not on screen.
    eng::Rect ink(const eng::DisplayObject* o, eng::Rect area = {}) {
        // A null object gives an empty rectangle too, so the result of find() can be passed
        // straight in and the caller need only test the width.
        if (!o || !o->visibleOnStage()) return {};
        if (area.w <= 0) area = {0, 0, stageW(), stageH()};
        // Rounded up, so a partly covered last column or row is still measured: an area 44.8 wide
        // gets 45 columns.
        int w = int(std::ceil(area.w)), h = int(std::ceil(area.h));
        if (w < 1 || h < 1) return {};
        eng::RasterImage image(w, h, 0xFF000000);
        // The object is drawn where it stands on the stage, then shifted so that the area's top
        // left corner falls on the image's pixel (0, 0).
        eng::Matrix m = o->concatenatedMatrix();
        m.tx -= area.x;
        m.ty -= area.y;
        // Alpha is doubled and the colour replaced by pure red. Alpha 128 reaches full opacity and
        // gives exactly 0xFFFF0000; alpha 127 gives 254, which over the black ground is a slightly
        // darker red that boundsOf() does not match.
        const eng::ColorTransform red{0, 0, 0, 2, 255, 0, 0, 0}; // half opaque and more: red
        image.draw(*o, m, red, eng::RasterImage::Blend::Normal);
        eng::Rect r = image.boundsOf(0xFFFF0000);
        if (r.w == 0) return {};
        // Back from image to stage coordinates, so that rectangles measured over different areas
        // can be compared.
        r.x += area.x;
        r.y += area.y;
        return r;
    }
    double stageW() { return game->stage().stageWidth(); }
    double stageH() { return game->stage().stageHeight(); }
    // Design units (800 x 480) in stage pixels.
    double units(double u) { return u * stageW() / 800; }
};

// ---- clues -------------------------------------------------------------------------------

class Clues : public ArtTest {
  protected:
    // One row of the table. The note, code and lockbox are paths relative to `clip`, and `reveal`
    // is handed the fixture because the table is static and outlives any one test object.
    struct Clue {
        const char* what;
        std::function<void(Clues&)> reveal; // plays into the view where the clue is read
        const char* clip;                   // what holds the clue
        const char* note;                   // the paper or card it is written on
        std::vector<const char*> code;      // every part of the code, in reading order
        const char* lockbox;                // the picture of the lock it opens, if any
    };
    static const std::vector<Clue>& rows() {
        static const std::vector<Clue> all = {
            {"lock 1: the card on the board of f15",
             [](Clues& t) { t.go("f15"); },
             "gameAll.games.@View_f15",
             "note",
             {"code1", "code2", "code3", "code4", "code5"},
             "lockbox"},
            {"lock 2: the note with the blue band",
             [](Clues& t) { t.placeNote("Paper1", "f20"); },
             "gameAll.games.box1.box2",
             "note",
             {"code1", "code2", "code3"},
             "lockbox"},
            {"lock 3: the note with the green band",
             [](Clues& t) { t.placeNote("Paper2", "f27"); },
             "gameAll.games.box1.box2",
             "note",
             {"code1", "code2"},
             "lockbox"},
            {"lock 4: the note with the red band",
             [](Clues& t) { t.placeNote("Paper3", "f30"); },
             "gameAll.games.box1",
             "note",
             {"code1", "code2", "code3"},
             "lockbox"},
            {"the fruit lock: the painted fruits on the puzzle's card",
             [](Clues& t) { t.paintTheCard(); },
             "gameAll.games.box1",
             "card",
             {"a2", "name1", "b2", "name2", "c2", "name3", "d2", "name4"},
             nullptr},
            {"the fruit lock: the colour card in the bar",
             [](Clues& t) {
                 // The card in the bar is read after the puzzle's view is closed, so the painting
                 // has to come first.
                 t.paintTheCard();
                 t.tap("gameAll.games.clsbtn");
             },
             "gameAll.games.speedControl.Colorclue",
             "card",
             {"Paper4.a2", "Paper4.b2", "Paper4.c2", "Paper4.d2"},
             nullptr},
        };
        return all;
    }
    // The order matters: the drag starts from the item in the bar and ends on a hit area of the
    // opened view, so both must be there before it.
    void placeNote(const char* item, const char* view) {
        give(item);
        go(view);
        drag(std::string("gameAll.games.speedControl.") + item, "gameAll.games.box1.mchit1");
        wait(1000); // the note has unfolded
    }
    // The state is set before the view is opened. Each of the four pairs is then tapped, first
    // part 1 and then part 2, with a pause before the next pair; the parts ending in 2 are among
    // those the table looks for.
    void paintTheCard() {
        MyVar::crayons_hitted = MyVar::paper4_hitted = MyVar::Colorclues_hitted = true;
        MyVar::cframe = 2;
        go("f34");
        for (std::string pair : {"a", "b", "c", "d"}) {
            tap("gameAll.games.box1." + pair + "1");
            tap("gameAll.games.box1." + pair + "2");
            wait(400);
        }
    }
};

TEST_F(Clues, EveryCodeStandsWholeOnItsNoteClearOfItsLockbox) {
    for (const Size& size : kSizes)
        for (const Clue& c : rows()) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.w));
            // Every clue gets a room of its own, since revealing one changes the bar and the
            // game's state: two sizes by six clues make twelve rooms.
            enterRoom(size.w, size.h);
            c.reveal(*this);
            const std::string at = std::string(c.clip) + ".";
            const eng::Rect note = ink(find(at + c.note));
            EXPECT_GT(note.w, 0) << "the note is shown";
            const eng::Rect room = inflate(note, -units(3)); // a margin inside the paper
            // Stays empty for a clue without a lockbox, and the zero width then skips the distance
            // check below.
            eng::Rect lockbox;
            if (c.lockbox) {
                lockbox = ink(find(at + c.lockbox));
                EXPECT_GT(lockbox.w, 0) << "the lockbox is shown";
            }
            for (const char* part : c.code) {
                SCOPED_TRACE(part);
                const eng::Rect r = ink(find(at + part));
                EXPECT_GT(r.w, 0) << "shown";
                EXPECT_TRUE(inside(r, room)) << str(r) << " on the note " << str(note);
                if (lockbox.w > 0) {
                    // The part is grown by 2 units before the test, so a near miss fails as well
                    // as an overlap.
                    EXPECT_FALSE(inflate(r, units(2)).intersects(lockbox))
                        << str(r) << " touches the lockbox " << str(lockbox);
                }
            }
            // Ends this room before the next is entered. GoogleTest calls TearDown() once more
            // after the test body, so it has to bear running twice.
            TearDown();
        }
}

// ---- the bar -------------------------------------------------------------------------------

const char* const kBarItems[] = {
    "Key1",    "Polygon1",  "Polygon2",  "Square1",   "Square2",  "Square3", "Letter1", "Letter2",
    "Letter3", "Ziboicon1", "Ziboicon2", "Ziboicon3", "Symbol1",  "Symbol2", "Symbol3", "Circle1",
    "Box1",    "Paper1",    "Paper2",    "Paper3",    "Paper4",   "Wheel1",  "Wheel2",  "Book1",
    "Round1",  "Round2",    "Round3",    "Crayons",   "Colorclue"};

TEST_F(ArtTest, EveryBarItemLiesInsideItsSlotsFrameInEveryLook) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.w);
        enterRoom(size.w, size.h);
        const size_t n = std::size(kBarItems);
        // Items are tried four at a time, as many as the bar has slots, so none is scrolled out of
        // the window. The 29 items make seven full batches and a last one of a single item.
        for (size_t first = 0; first < n; first += 4) {
            for (size_t i = first; i < std::min(n, first + 4); ++i)
                give(kBarItems[i]);
            wait(100);
            for (size_t i = first; i < std::min(n, first + 4); ++i) {
                SCOPED_TRACE(kBarItems[i]);
                // Slots count from 1 within the batch: for i = 5 in the batch starting at 4, the
                // slot is slot2.
                const std::string slot =
                    "gameAll.games.speedControl.invBg.slot" + std::to_string(i - first + 1);
                eng::DisplayObject* frame = find(slot);
                ASSERT_NE(frame, nullptr) << slot;
                const eng::Rect box = frame->getBounds(nullptr);
                auto* item = dynamic_cast<eng::Clip*>(games().barItem(kBarItems[i]));
                ASSERT_NE(item, nullptr);
                // Its looks: new, and used (an opened box or note, the card with its pieces).
                for (int look = 1; look <= item->totalFrames(); ++look) {
                    item->gotoAndStop(look);
                    // Named parts are shown after the frame is chosen, so each look is measured
                    // with all of them at once. Unnamed parts keep the state the frame gives them.
                    for (auto& part : item->children())
                        if (!part->name.empty()) part->setVisible(true);
                    const eng::Rect r = ink(item);
                    EXPECT_GT(r.w, 0) << "look " << look;
                    EXPECT_TRUE(inside(r, box))
                        << "look " << look << ": " << str(r) << " in the slot " << str(box);
                }
            }
            // The bar is emptied before the next batch. Left in, these items would make the row
            // longer than four and the slot numbers above would no longer fit.
            for (size_t i = first; i < std::min(n, first + 4); ++i) {
                eng::DisplayObject* item = games().barItem(kBarItems[i]);
                item->setVisible(false);
                games().invSpliceFun(item);
            }
        }
        TearDown();
    }
}

// ---- the key in its keyhole ----------------------------------------------------------------

TEST_F(ArtTest, AKeyTurnedInItsKeyholeGoesWithItsDoor) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.w);
        enterRoom(size.w, size.h);
        give("Key1");
        go("f5");
        // The key, when it shows at all, shows on the door's leaf: never in the air beside it.
        auto onItsLeaf = [&](const std::string& door, const std::string& key, const char* when) {
            // Returns whether the key painted anything. A hidden key passes the check, so a caller
            // that needs it visible must test the result.
            SCOPED_TRACE(when);
            const eng::Rect k = ink(find(door + "." + key));
            const eng::Rect leaf = ink(find(door + ".@Door2_leaf"));
            if (k.w > 0) {
                EXPECT_TRUE(inside(k, inflate(leaf, units(1))))
                    << "the key " << str(k) << ", the leaf " << str(leaf);
            }
            return k.w > 0;
        };
        drag("gameAll.games.speedControl.Key1", "gameAll.games.box1.mchit1");
        auto* door = dynamic_cast<eng::Clip*>(find("gameAll.games.box1"));
        ASSERT_NE(door, nullptr);
        bool seen = false;
        for (int frame = 0; frame < 60 && door->currentLabel() != "a3"; ++frame) {
            // The call stands before `|| seen` on purpose: the other way round, the first sighting
            // would short-circuit it and the later frames would go unchecked.
            seen = onItsLeaf("gameAll.games.box1", "box2", "turning, then opening") || seen;
            wait(eng::kFrameMs);
        }
        EXPECT_TRUE(seen) << "the key shows in its keyhole";
        // Also catches the loop above giving up after 60 frames with the door not yet open.
        ASSERT_EQ(door->currentLabel(), "a3");
        // The result is ignored here: with the door open the key may be hidden, but if it shows it
        // must be on the leaf.
        onItsLeaf("gameAll.games.box1", "box2", "open");
        go("f5");
        onItsLeaf("gameAll.games.box1", "box2", "open, on a later visit");
        go("f1");
        onItsLeaf("gameAll.games.@gfhfgj_234", "box2", "open, seen from the wall");
        go("f5");
        tap("gameAll.games.box1.close2");
        wait(1000);
        // Looked up again because the view has been left and entered since the first lookup.
        door = dynamic_cast<eng::Clip*>(find("gameAll.games.box1"));
        ASSERT_EQ(door->currentLabel(), "a5");
        EXPECT_TRUE(onItsLeaf("gameAll.games.box1", "box2", "closed again"))
            << "back in the keyhole";
        go("f1");
        onItsLeaf("gameAll.games.@gfhfgj_234", "box2", "closed again, seen from the wall");
        TearDown();
    }
}

// ---- inspection views ------------------------------------------------------------------------

TEST_F(ArtTest, NothingOnTheTableLiesUnderTheCloseButton) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.w);
        enterRoom(size.w, size.h);
        for (const char* view : {"f19", "f20", "f23", "f27", "f30", "f34"}) {
            SCOPED_TRACE(view);
            MyVar::cframe = 2;
            go(view);
            const eng::Rect button = ink(find("gameAll.games.clsbtn"));
            ASSERT_GT(button.w, 0);
            eng::DisplayObject* props = find(std::string("gameAll.games.@View_") + view + ".props");
            ASSERT_NE(props, nullptr);
            // Without this, props that paint nothing at all would pass the check below.
            ASSERT_GT(ink(props).w, 0);
            // Only the button's surroundings are measured, 6 units out on each side (9.6 pixels on
            // a stage 1280 wide). A width of zero means no prop paints a pixel at least half
            // opaque there; otherwise the rectangle shows where they reach.
            const eng::Rect under = ink(props, inflate(button, units(6)));
            EXPECT_EQ(under.w, 0) << "the table's things reach " << str(under);
        }
        TearDown();
    }
}

} // namespace
