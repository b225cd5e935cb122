/*
 * Registers clips whose frame scripts choose what to show from the store's flags, and one overlay
 * that takes no touches. The single-flag clips decide on frame 1, by hiding or by matching their
 * visibility to the flag. A Mirror takes two steps: frame 1 sends it to "a3" once its opened flag
 * is set, and the script there hides the object or moves on to a resting label. The clips keep
 * references to their table rows, so a row must live as long as the clips made from it.
 */
#include "Displays.h"

#include "PlacedPicture.h"
#include "TableClasses.h"
#include "state/MyVar.h"

namespace {

const FlagRow kHidden[] = {
    {"Symbol102_64", "paper3_taken"},
    {"Symbol105_332", "round2_taken"},
    {"Symbol108_248", "ziboicon1_taken"},
    {"Symbol10_245", "square2_taken"},
    {"Symbol113_286", "crayons_taken"},
    {"Symbol118copy_461", "paper4_taken"},
    {"Symbol124_487", "Yfruit"},
    {"Symbol125_488", "Vfruit"},
    {"Symbol128copy_470", "Rfruit"},
    {"Symbol131copy2_468", "Ofruit"},
    {"Symbol172_50", "symbol1_taken"},
    {"Symbol18_397", "circle1_taken"},
    {"Symbol198_280", "ziboicon2_taken"},
    {"Symbol1copy10_45", "key1_taken"},
    {"Symbol200_292", "round3_taken"},
    {"Symbol201_339", "ziboicon3_taken"},
    {"Symbol28_276", "box1_taken"},
    {"Symbol32_371", "letter2_taken"},
    {"Symbol39_407", "symbol2_taken"},
    {"Symbol41_409", "paper1_taken"},
    {"Symbol43copy3_325", "wheel1_taken"},
    {"Symbol68_319", "letter3_taken"},
    {"Symbol74_57", "symbol3_taken"},
    {"Symbol83copy_328", "paper2_taken"},
    {"Symbol96_257", "book1_taken"},
    {"Symbol98_259", "round1_taken"},
    {"Symbol9copy2_239", "polygon1_taken"},
    {"_2_271", "polygon2_taken"},
};

const FlagRow kShown[] = {
    {"Symbol115_251", "square3_hitted"}, {"Symbol163_252", "square2_hitted"},
    {"Symbol170_253", "square1_hitted"}, {"Symbol202_335", "round3_hitted"},
    {"Symbol203_336", "round2_hitted"},  {"Symbol204_337", "round1_hitted"},
    {"Symbol57_315", "polygon1_hitted"}, {"Symbol62_316", "polygon2_hitted"},
    {"Symbol75_55", "wheel1_hitted"},    {"Symbol80_54", "wheel2_hitted"},
    {"acopy2_90", "letter1_hitted"},     {"b_91", "letter2_hitted"},
    {"c_92", "letter3_hitted"},          {"bjkjk_277", "circle_hitted"},
    {"dh_282", "symbol1_hitted"},        {"fj_283", "symbol2_hitted"},
    {"fhj_284", "symbol3_hitted"},       {"hjlkhjl_39", "ziboicon1_hitted"},
    {"khj_42", "ziboicon2_hitted"},      {"fhkjgh_43", "ziboicon3_hitted"},
};

// The first eighteen rows repeat the first flag, the item and the close flag of doors 1 to 18 in
// Door.cpp, so a change to one of those names there must be made here too, or the mirror no longer
// follows its door.
const MirrorRow kMirrors[] = {
    {"blhlhkl_44", "Move1", "key1", "key1_taken", "close1", "a5"},
    {"gfhfgj_234", "key1_hitted", "polygon1", "polygon1_taken", "close2", "a5"},
    {"ggohoh_314", "Polygons1_hitted", "square1", "square1_taken", "close3", "a5"},
    {"blkj_242", "Line_Done", "square2", "square2_taken", "close4", "a5"},
    {"gkgkgj_318", "Move3", "letter3", "letter3_taken", "close5", "a5"},
    {"cnvbmvnm_89", "Letters1_hitted", "square3", "square3_taken", "close6", "a5"},
    {"hlhll_246", "Squares1_hitted", "ziboicon1", "ziboicon1_taken", "close7", "a5"},
    {"jgjkgjk_49", "Check_1", "symbol1", "symbol1_taken", "close8", "a5"},
    {"jkhl_275", "circle1_hitted", "box1", "box1_taken", "close9", "a5"},
    {"vjghkjgk_324", "Check_2", "wheel1", "wheel1_taken", "close10", "a5"},
    {"ghjfjghkj_53", "Wheels1_hitted", "symbol3", "symbol3_taken", "close11", "a5"},
    {"hlhljl_279", "Symbols1_hitted", "ziboicon2", "ziboicon2_taken", "close12", "a5"},
    {"ghkgjk_327", "Move4", "paper2", "paper2_taken", "close13", "a5"},
    {"vkhkgkhj_258", "Check_3", "round1", "round1_taken", "close14", "a5"},
    {"cgfjfh_331", "Check_4", "round2", "round2_taken", "close15", "a5"},
    {"hlhlhl_285", "Move6", "crayons", "crayons_taken", "close16", "a5"},
    {"hlhjlh_291", "Check_5", "round3", "round3_taken", "close17", "a5"},
    {"glhlh_334", "Rounds1_hitted", "ziboicon3", "ziboicon3_taken", "close18", "a5"},
    // The two covers that open on a handle, seen from their walls.
    {"Symbol45copy6_295", "Move2", "letter1", "letter1_taken", nullptr, "a4"},
    {"fhjfhj_63", "Move5", "paper3", "paper3_taken", nullptr, nullptr},
    // The key in door 2's lock: turned ("a3") once placed.
    {"cgjhjh_235", "key1_hitted", nullptr, nullptr, nullptr, nullptr},
};

// The disc on its shelf: the clip stays, its disc goes once taken.
class DiscOnShelf : public eng::Clip {
  public:
    DiscOnShelf() {
        addFrameScript(1, [this] {
            stop();
            if (MyVar::circle1_taken)
                if (auto* disc = getChildByName("circle1")) disc->setVisible(false);
        });
    }
};

// A light over the room that lets every touch through to what lies beneath it.
class SeeThrough : public eng::Clip {
  public:
    SeeThrough() {
        addFrameScript(1, [this] {
            stop();
            // The first switch covers the clip itself and the second what lies inside it, so both
            // must be off for a touch to pass.
            mouseEnabled = false;
            mouseChildren = false;
        });
    }
};

} // namespace

// The script runs after the constructor has returned and still reads the row, so a row must come
// from lasting storage such as the tables above, not from a local.
HiddenOnceTaken::HiddenOnceTaken(const FlagRow& row) {
    addFrameScript(1, [this, &row] {
        stop();
        // This works one way: an unset flag leaves the visibility as it was and does not bring a
        // hidden clip back.
        if (MyVar::isSet(row.flag)) setVisible(false);
    });
}

ShownOncePlaced::ShownOncePlaced(const FlagRow& row) {
    addFrameScript(1, [this, &row] {
        stop();
        // Set both ways, unlike in HiddenOnceTaken, so a clip whose flag is no longer set is
        // hidden at its next frame 1.
        setVisible(MyVar::isSet(row.flag));
        showPlacedPicture(*this, row.flag);
    });
}

// Example with the first row: Move1 unset rests on frame 1; Move1 set with key1_taken and close1
// unset rests on "a3" with the key in view; either of those two set moves it on to "a5".
Mirror::Mirror(const MirrorRow& row) : row_(row) {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::isSet(row_.opened)) gotoAndStop("a3");
    });
    addFrameScript("a3", [this] {
        stop();
        // Tested before the closed flag, so a row's goneLabel decides once the object is gone:
        // with letter1_taken set, its cover goes to "a4". The paper3 cover has no goneLabel and
        // stays on "a3" with the paper hidden.
        if (MyVar::isSet(row_.taken)) {
            if (auto* item = getChildByName(row_.item)) item->setVisible(false);
            if (row_.goneLabel) gotoAndStop(row_.goneLabel);
            return;
        }
        if (MyVar::isSet(row_.closed)) gotoAndStop("a5");
    });
}

std::span<const FlagRow> hiddenOnceTakenRows() {
    return kHidden;
}
std::span<const FlagRow> shownOncePlacedRows() {
    return kShown;
}
std::span<const MirrorRow> mirrorRows() {
    return kMirrors;
}

void registerDisplays() {
    registerRows<HiddenOnceTaken>(hiddenOnceTakenRows());
    registerRows<ShownOncePlaced>(shownOncePlacedRows());
    registerRows<Mirror>(mirrorRows());
    // These two need no row, since what they do is fixed in the class, so they are registered one
    // by one.
    eng::registerClass<DiscOnShelf>("fvjhj_254");
    eng::registerClass<SeeThrough>("Symbol28copy2_423");
}
