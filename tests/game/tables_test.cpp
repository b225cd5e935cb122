// The scene tables against the store and the library: every flag they name exists, and every
// clip they drive has the frames and children their rows count on.
#include "harness.h"
#include "scenes/Boards.h"
#include "scenes/Displays.h"
#include "scenes/Door.h"
#include "scenes/Lock.h"
#include "scenes/Pickup.h"
#include "scenes/Placement.h"
#include "scenes/Reveal.h"

#include <memory>

namespace {

// Loaded on first use and kept for the whole run, so the references and pointers into it that the
// tests hold stay valid.
std::shared_ptr<eng::Library> library() {
    static auto lib = eng::Library::load(ASSETS_DIR);
    return lib;
}

// A missing class is reported and answered with an empty definition, since GoogleTest's ASSERT
// macros cannot be used in a function that returns a value.
const eng::SymbolDef& def(const char* cls) {
    const eng::SymbolDef* d = library()->find(cls);
    EXPECT_NE(d, nullptr) << cls;
    static eng::SymbolDef none;
    return d ? *d : none;
}

// Tells whether a clip holds the named instance on a given frame. Spans include both ends: one
// from 2 to 5 covers frames 2 and 5 but not 6.
bool places(const eng::SymbolDef& d, const std::string& instance, int frame) {
    for (auto& layer : d.layers)
        for (auto& span : layer.spans)
            if (span.instance == instance && span.from <= frame && frame <= span.to) return true;
    return false;
}

} // namespace

TEST(Tables, DoorsHaveTheirFramesLabelsAndTapAreas) {
    // The exact count matters because the loop below would pass without checking anything if the
    // table were empty.
    ASSERT_EQ(doorRows().size(), 18u);
    for (const DoorRow& r : doorRows()) {
        const eng::SymbolDef& d = def(r.cls);
        // The closed door is the clip's last frame and the open one is labelled a3. Closing runs
        // from a4, the frame after it, up to closeEnd. A row with open 10 and closed 20 thus needs
        // 20 frames, a3 on 10, a4 on 11 and closeEnd 19.
        EXPECT_EQ(d.frames, r.closed) << r.cls;
        EXPECT_EQ(d.labels.at("a3"), r.open) << r.cls;
        EXPECT_EQ(d.labels.at("a4"), r.open + 1) << r.cls;
        EXPECT_EQ(r.closeEnd, r.closed - 1) << r.cls;
        EXPECT_TRUE(places(d, r.item, r.open)) << r.cls << " holds " << r.item;
        EXPECT_TRUE(places(d, "close" + std::to_string(r.number), r.open)) << r.cls;
        EXPECT_TRUE(places(d, "open" + std::to_string(r.number), r.closed)) << r.cls;
        // Only Tap rows need an area to tap on the first frame, and that instance carries the same
        // name as the row's first flag.
        if (r.kind == DoorRow::Tap) {
            EXPECT_TRUE(places(d, r.firstFlag, 1)) << r.cls;
        }
        EXPECT_NE(MyVar::flag(r.firstFlag), nullptr) << r.firstFlag;
        EXPECT_NE(MyVar::flag(std::string(r.item) + "_taken"), nullptr) << r.item;
    }
}

TEST(Tables, PlacementsEndOnTheFrameAfterTheirRelease) {
    ASSERT_EQ(placementRows().size(), 28u);
    for (const PlacementRow& r : placementRows()) {
        const eng::SymbolDef& d = def(r.cls);
        // The last frame is the one after the release and carries a3: a release on 12 needs 13
        // frames with a3 on 13.
        EXPECT_EQ(d.frames, r.release + 1) << r.cls;
        EXPECT_EQ(d.labels.at("a2"), 2) << r.cls;
        EXPECT_EQ(d.labels.at("a3"), d.frames) << r.cls;
        EXPECT_NE(MyVar::flag(r.placed), nullptr) << r.placed;
        // The second flag is optional, and a null pointer means the row has none.
        if (r.other) {
            EXPECT_NE(MyVar::flag(r.other), nullptr) << r.other;
        }
    }
}

TEST(Tables, BoxesRevealsAndPickupsNameRealFlagsAndClips) {
    for (const BoxRow& b : boxRows()) {
        EXPECT_EQ(def(b.cls).frames, 2) << b.cls;
        EXPECT_NE(MyVar::flag(b.flag), nullptr) << b.flag;
    }
    for (const RevealRow& r : revealRows()) {
        const eng::SymbolDef& d = def(r.cls);
        EXPECT_EQ(d.labels.at("a3"), r.open) << r.cls;
        // Opening stops one frame short of a3, so a row with open 15 must have openEnd 14.
        EXPECT_EQ(r.openEnd, r.open - 1) << r.cls;
        EXPECT_NE(MyVar::flag(r.firstFlag), nullptr) << r.firstFlag;
        for (const char* item : r.items)
            EXPECT_TRUE(places(d, item, r.open)) << r.cls << " holds " << item;
    }
    ASSERT_EQ(pickup::rows().size(), 28u);
    const eng::SymbolDef& bar = def("InvBar");
    for (const pickup::Row& p : pickup::rows()) {
        // The flag name is built from the id, so renaming a pickup means renaming its "_taken"
        // flag too.
        EXPECT_NE(MyVar::flag(std::string(p.id) + "_taken"), nullptr) << p.id;
        EXPECT_TRUE(places(bar, p.bar, 1)) << p.bar;
    }
}

TEST(Tables, LocksHaveTheirWheelsAndEveryCodeFrameExists) {
    ASSERT_EQ(lockRows().size(), 5u);
    for (const LockRow& r : lockRows()) {
        const eng::SymbolDef& d = def(r.cls);
        EXPECT_EQ(d.frames, 2) << r.cls;
        // Wheels are counted from 1 and code positions from 0, so code[0] belongs to m1.
        for (size_t i = 0; i < r.code.size(); ++i) {
            std::string wheel = std::string("m").append(std::to_string(i + 1));
            ASSERT_TRUE(places(d, wheel, 1)) << r.cls << " " << wheel;
            // Finds the symbol behind the wheel's instance name, because the number of frames
            // belongs to the symbol and not to its placement.
            const eng::SymbolDef* w = nullptr;
            for (auto& layer : d.layers)
                for (auto& span : layer.spans)
                    if (span.instance == wheel) w = library()->find(span.symbol);
            ASSERT_NE(w, nullptr);
            for (int frame : r.code[i])
                EXPECT_LE(frame, w->frames) << r.cls << " " << wheel;
        }
        // Together with the loop this ties the number of wheels to the length of the code: with
        // three positions, m1 to m3 must exist and m4 must not.
        EXPECT_FALSE(places(d, std::string("m").append(std::to_string(r.code.size() + 1)), 1))
            << r.cls;
        for (const char* f : {r.clue, r.solved})
            EXPECT_NE(MyVar::flag(f), nullptr) << f;
    }
}

TEST(Tables, DisplaysNameRealFlagsAndTheirClipsHaveTheirLabels) {
    for (auto rows : {hiddenOnceTakenRows(), shownOncePlacedRows()})
        for (const FlagRow& r : rows) {
            EXPECT_NE(library()->find(r.cls), nullptr) << r.cls;
            EXPECT_NE(MyVar::flag(r.flag), nullptr) << r.flag;
        }
    for (const MirrorRow& r : mirrorRows()) {
        const eng::SymbolDef& d = def(r.cls);
        EXPECT_TRUE(d.labels.count("a3")) << r.cls;
        // Both labels are optional. A null goneLabel is skipped, and a5 is required only of rows
        // that have a closed flag.
        for (const char* label : {r.goneLabel, r.closed ? "a5" : nullptr})
            EXPECT_TRUE(!label || d.labels.count(label)) << r.cls << " " << label;
        EXPECT_TRUE(!r.item || places(d, r.item, d.labels.at("a3"))) << r.cls << " " << r.item;
        for (const char* f : {r.opened, r.taken, r.closed})
            EXPECT_TRUE(!f || MyVar::flag(f)) << f;
    }
}
