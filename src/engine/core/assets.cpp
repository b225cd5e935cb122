/*
 * Turns the JSON documents of an asset library into symbol definitions and builds display objects
 * from them. Loading reads each file, but one with a plain outline waits unparsed under the names
 * it defines; validate then checks parsed and waiting symbols together. find parses the waiting
 * file behind a name on first use, so even a const lookup or build can read a file and throw. A
 * name is kept either among the parsed symbols or among the waiting ones, and moves over when its
 * file is parsed. Faults in a document are reported through a FieldContext that carries the file
 * and the place in it.
 */
#include "engine/core/assets.h"

#include "engine/core/library_fields.h"
#include "engine/core/library_index.h"
#include "engine/core/library_limits.h"
#include "engine/core/library_mark.h"
#include "engine/core/placement_graph.h"
#include "engine/core/safe_io.h"
#include "engine/core/svgpath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace eng {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Needs the keys in ascending frame order, since the scan stops at the first later key. With a
// tween and keys at frame 1 (x 0) and frame 11 (x 100), frame 6 gives t = 0.5 and x = 50; without
// the tween x stays 0. Past the last key, that key holds.
Placement Span::at(int frame) const {
    if (keys.empty()) return Placement{};
    const Placement* before = &keys.front();
    const Placement* after = nullptr;
    for (auto& k : keys) {
        if (k.frame <= frame)
            before = &k;
        else {
            after = &k;
            break;
        }
    }
    // For a frame before the first key both pointers end on that key, so the test for equal frames
    // returns it and keeps a zero divisor out of the line below.
    if (!tween || !after || after->frame == before->frame) return *before;
    double t = double(frame - before->frame) / double(after->frame - before->frame);
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    // Copying the earlier key lets visible, which is not blended, hold until the next key is
    // reached.
    Placement p = *before;
    p.frame = frame;
    p.x = lerp(before->x, after->x);
    p.y = lerp(before->y, after->y);
    p.sx = lerp(before->sx, after->sx);
    p.sy = lerp(before->sy, after->sy);
    p.rot = lerp(before->rot, after->rot);
    p.alpha = lerp(before->alpha, after->alpha);
    return p;
}

// ---- parsing

namespace {

using Ctx = FieldContext;
using limits::kCoord;

uint32_t parseColour(const Ctx& c, const json& v) {
    if (!v.is_string()) c.fail("colour must be a string like \"#rrggbb\"");
    const std::string& s = v.get_ref<const std::string&>();
    // The length is tested first, so s[0] and begin() + 1 are reached only on seven characters,
    // and stoul then sees six hex digits: "#ff8000" gives 0xff8000.
    if (s.size() != 7 || s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), [](char ch) {
            return std::isxdigit(static_cast<unsigned char>(ch));
        }))
        c.fail("bad colour " + inQuotes(s));
    return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

// A colour string gives a solid paint that holds alpha itself. A gradient also multiplies alpha
// into its stops: under a path alpha of 0.5, a stop with 0.5 of its own ends at 0.25 and a stop
// without one at 0.5. An object with both "linear" and "radial" is taken as linear.
Paint parsePaint(const Ctx& c, const json& v, double alpha) {
    Paint p;
    if (v.is_string()) {
        p.kind = Paint::Solid;
        p.rgb = parseColour(c, v);
        p.alpha = alpha;
        return p;
    }
    if (!v.is_object()) c.fail("paint must be a colour or a gradient object");
    if (v.contains("linear")) {
        auto n = numberList(c, v["linear"], "linear", 4, 4, -kCoord, kCoord);
        p.kind = Paint::Linear;
        p.p0 = {n[0], n[1]};
        p.p1 = {n[2], n[3]};
    } else if (v.contains("radial")) {
        auto n = numberList(c, v["radial"], "radial", 3, 3, -kCoord, kCoord);
        if (n[2] < 0) c.fail("\"radial\" needs a radius of at least 0");
        p.kind = Paint::Radial;
        p.p0 = {n[0], n[1]};
        // The radius travels in p1.x, so p1 is not a point here: [10, 20, 5] gives the centre (10,
        // 20) and p1 (5, 0).
        p.p1 = {n[2], 0};
    } else {
        c.fail("gradient needs \"linear\" or \"radial\"");
    }
    if (!v.contains("stops") || !v["stops"].is_array() || v["stops"].size() < 2)
        c.fail("gradient needs at least two \"stops\"");
    for (auto& s : v["stops"]) {
        if (!s.is_array() || s.size() < 2 || s.size() > 3)
            c.fail("a stop is [offset, \"#rrggbb\"] or [offset, \"#rrggbb\", alpha]");
        GradientStop st{numberValue(c, s[0], "a stop's offset", 0, limits::kUnitMax),
                        parseColour(c, s[1]), alpha};
        if (s.size() == 3)
            st.alpha = numberValue(c, s[2], "a stop's alpha", 0, limits::kUnitMax) * alpha;
        p.stops.push_back(st);
    }
    p.alpha = alpha;
    return p;
}

std::vector<Path> parseShape(const Ctx& c, const json& v) {
    if (!v.is_array()) c.fail("\"shape\" must be an array of paths");
    std::vector<Path> out;
    for (auto& pj : v) {
        if (!pj.is_object()) c.fail("a path must be an object");
        Path p;
        if (pj.contains("d")) {
            if (!pj["d"].is_string()) c.fail("\"d\" must be a string");
            // The path parser knows nothing of files; catching its exception here lets the message
            // gain the place that c carries.
            try {
                p.cmds = parseSvgPath(pj["d"].get_ref<const std::string&>());
            } catch (const std::invalid_argument& e) {
                c.fail(std::string("bad path data in \"d\": ") + e.what());
            }
        } else if (pj.contains("rect")) {
            auto n = numberList(c, pj["rect"], "rect", 4, 5, -kCoord, kCoord);
            p.cmds = rectPath(n[0], n[1], n[2], n[3], n.size() == 5 ? n[4] : 0);
        } else if (pj.contains("ellipse")) {
            auto n = numberList(c, pj["ellipse"], "ellipse", 4, 4, -kCoord, kCoord);
            p.cmds = ellipsePath(n[0], n[1], n[2], n[3]);
        } else {
            c.fail("a path needs \"d\", \"rect\" or \"ellipse\"");
        }
        // "alpha" fades the path's fill, or, on a path that is an outline alone, an outline of
        // one colour. Around a faded fill the outline stays whole; a gradient outline carries
        // its alpha in its stops.
        double alpha = numberField(c, pj, "alpha", 1, 0, limits::kUnitMax);
        const bool filled = pj.contains("fill");
        if (filled) p.fill = parsePaint(c, pj["fill"], alpha);
        // With "alpha" 0.4, a "#000000" stroke gets 0.4 when it stands alone and 1 beside a fill.
        if (pj.contains("stroke"))
            p.stroke = parsePaint(c, pj["stroke"], filled || !pj["stroke"].is_string() ? 1 : alpha);
        p.strokeWidth = numberField(c, pj, "width", 1, 0, kCoord);
        p.evenOdd = flagField(c, pj, "evenodd", false);
        if (p.fill.kind == Paint::None && p.stroke.kind == Paint::None)
            c.fail("a path needs a \"fill\" or a \"stroke\"");
        out.push_back(std::move(p));
    }
    return out;
}

// Called with two shapes of input: a text symbol passes itself, with its string under "text",
// while a span passes the object under its own "text", which holds the string under "text" again.
// The caller sets the name and library of def.
void parseText(const Ctx& c, const json& v, SymbolDef& def) {
    if (!v.is_object()) c.fail("a text must be an object");
    if (!v.contains("text") || !v["text"].is_string()) c.fail("text needs a \"text\" string");
    def.kind = SymbolDef::TextKind;
    def.text = v["text"].get<std::string>();
    def.textStyle.size = numberField(c, v, "size", 16, 0, limits::kTextSize);
    if (v.contains("color")) def.textStyle.rgb = parseColour(c, v["color"]);
    def.textStyle.bold = flagField(c, v, "bold", false);
    def.textStyle.width = numberField(c, v, "width", 0, 0, kCoord);
    def.textStyle.lineHeight = numberField(c, v, "lineHeight", 1.2, 0, limits::kLineHeight);
    if (def.textStyle.size <= 0 || def.textStyle.lineHeight <= 0)
        c.fail("\"size\" and \"lineHeight\" must be above 0");
    std::string align = stringField(c, v, "align", "left");
    if (align == "left")
        def.textStyle.align = TextStyle::Left;
    else if (align == "center")
        def.textStyle.align = TextStyle::Center;
    else if (align == "right")
        def.textStyle.align = TextStyle::Right;
    else
        c.fail("\"align\" must be left, center or right, not " + inQuotes(align));
}

// A field missing from v keeps its value from base, which for a later key is the key before it.
// After a key at x 10, y 20, the key {"frame": 5, "x": 30} lands at (30, 20).
Placement parsePlacement(const Ctx& c, const json& v, Placement base) {
    base.x = numberField(c, v, "x", base.x, -kCoord, kCoord);
    base.y = numberField(c, v, "y", base.y, -kCoord, kCoord);
    base.sx = numberField(c, v, "sx", base.sx, -limits::kScale, limits::kScale);
    base.sy = numberField(c, v, "sy", base.sy, -limits::kScale, limits::kScale);
    base.rot = numberField(c, v, "rot", base.rot, -limits::kRotation, limits::kRotation);
    base.alpha = numberField(c, v, "alpha", base.alpha, 0, limits::kUnitMax);
    base.visible = flagField(c, v, "visible", base.visible);
    return base;
}

// The placement of a span: its first key, then keys in frame order inside the span.
void parseKeys(const Ctx& c, const json& sj, Span& span) {
    // The span's own fields make an implied key at its first frame, so a parsed span has at least
    // one key and the entries of "keys" have something to inherit from.
    Placement first = parsePlacement(c, sj, Placement{});
    first.frame = span.from;
    span.keys.push_back(first);
    if (!sj.contains("keys")) return;
    if (!sj["keys"].is_array()) c.fail("\"keys\" must be an array");
    for (auto& kj : sj["keys"]) {
        Ctx kc = c.at("key " + std::to_string(span.keys.size()));
        if (!kj.is_object() || !kj.contains("frame")) kc.fail("a key needs a \"frame\"");
        Placement k = parsePlacement(kc, kj, span.keys.back());
        k.frame = wholeField(kc, kj, "frame", 0, 1, limits::kFrames);
        // Frames must rise strictly, which Span::at relies on. In a span from 5 to 20 the implied
        // key holds 5, so the first entry can sit at 6 at the earliest.
        if (k.frame <= span.keys.back().frame || k.frame > span.to)
            kc.fail("keys must be in frame order inside their span");
        span.keys.push_back(k);
    }
}

} // namespace

// Parses the text at once, without the waiting that load uses, and does not validate: a placed
// name that nothing defines goes unnoticed until it is looked up.
void Library::addDocument(const std::string& text, const std::string& file) {
    Ctx c{file, ""};
    parseFile(text, c);
}

// The context is shared by reference: parseDocument moves c.where from symbol to symbol, so a
// fault caught here still names the symbol it happened in.
void Library::parseFile(std::string_view text, FieldContext& c) {
    try {
        parseDocument(text, c);
    } catch (const json::exception& e) { // a fault the checks above did not foresee
        c.fail(std::string("unreadable value: ") + printable(e.what(), 2 * limits::kQuote));
    }
}

void Library::parseDocument(std::string_view text, FieldContext& c) {
    const std::string& file = c.file;
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) { // syntax, and numbers too large for a double
        c.fail(std::string("malformed JSON: ") + printable(e.what(), 3 * limits::kQuote));
    }
    if (!doc.is_object()) c.fail("the document must be an object");
    if (doc.contains("root")) {
        if (!doc["root"].is_string()) c.fail("\"root\" must be a symbol name");
        // root_ outlasts the document, so a second root is refused across files as well.
        if (!root_.empty()) c.fail("a second \"root\" (the first is " + inQuotes(root_) + ")");
        root_ = doc["root"].get<std::string>();
    }
    if (doc.contains("sounds")) {
        if (!doc["sounds"].is_object()) c.fail("\"sounds\" must be an object");
        for (auto& [id, path] : doc["sounds"].items()) {
            if (!path.is_string()) c.fail("sound " + inQuotes(id) + " must name a file");
            sounds_[id] = path.get<std::string>(); // read only from inside the asset folder
        }
    }
    if (!doc.contains("symbols")) return;
    if (!doc["symbols"].is_object()) c.fail("\"symbols\" must be an object");
    int inlineCount = 0;
    for (auto& [name, sv] : doc["symbols"].items()) {
        c.where = "symbol " + printable(name, limits::kQuote);
        // A name must be new among the parsed symbols and among the waiting ones. parseWaiting
        // therefore takes a file's own names off the waiting map first; otherwise they would be
        // refused here.
        if (symbols_.count(name)) c.fail("defined twice (also in " + definedIn_[name] + ")");
        if (auto w = waitingSymbols_.find(name); w != waitingSymbols_.end())
            c.fail("defined twice (also in " + waiting_[w->second].file + ")");
        if (!sv.is_object()) c.fail("must be an object");
        SymbolDef def;
        def.name = name;
        def.lib = this;
        // The kind follows from the keys: "shape" wins over "text", and a symbol with neither is a
        // clip. Even an empty object passes, as a clip of one frame without layers.
        if (sv.contains("shape")) {
            def.kind = SymbolDef::ShapeKind;
            def.paths = parseShape(c, sv["shape"]);
        } else if (sv.contains("text")) {
            parseText(c, sv, def);
        } else {
            def.kind = SymbolDef::ClipKind;
            def.frames = wholeField(c, sv, "frames", 1, 1, limits::kFrames);
            def.mouseChildren = flagField(c, sv, "mouseChildren", true);
            def.mouseEnabled = flagField(c, sv, "mouseEnabled", true);
            def.autoplay = flagField(c, sv, "autoplay", true);
            if (sv.contains("labels")) {
                if (!sv["labels"].is_object()) c.fail("\"labels\" must be an object");
                for (auto& [label, f] : sv["labels"].items()) {
                    // A value that is not a number becomes 0 and fails the range test; 3.0 passes
                    // as frame 3, while 2.5 does not.
                    double v = f.is_number() ? f.get<double>() : 0;
                    if (!(v >= 1 && v <= def.frames) || std::floor(v) != v)
                        c.fail("label " + inQuotes(label) + " must be a frame from 1 to " +
                               std::to_string(def.frames));
                    def.labels[label] = static_cast<int>(v);
                }
            }
            if (sv.contains("layers")) {
                if (!sv["layers"].is_array()) c.fail("\"layers\" must be an array");
                for (auto& lj : sv["layers"]) {
                    Ctx lc = c.at("layer " + std::to_string(def.layers.size() + 1));
                    if (!lj.is_array()) lc.fail("a layer must be an array of spans");
                    Layer layer;
                    for (auto& sj : lj) {
                        Ctx sc = lc.at("span " + std::to_string(layer.spans.size() + 1));
                        if (!sj.is_object()) sc.fail("a span must be an object");
                        Span span;
                        span.from = wholeField(sc, sj, "from", 1, 1, limits::kFrames);
                        // Without "to" a span runs to the clip's last frame. In a clip of 3
                        // frames, a span from 5 then gets to = 3 and is refused because from > to.
                        span.to = wholeField(sc, sj, "to", def.frames, 1, limits::kFrames);
                        if (span.to > def.frames || span.from > span.to)
                            sc.fail("span frames " + std::to_string(span.from) + ".." +
                                    std::to_string(span.to) + " outside 1.." +
                                    std::to_string(def.frames));
                        // Two spans share a frame when each starts no later than the other ends:
                        // 1..5 and 5..8 clash at max(1, 5) = 5, while 1..4 and 5..8 do not. So a
                        // layer has at most one span on any frame.
                        for (auto& other : layer.spans)
                            if (span.from <= other.to && other.from <= span.to)
                                sc.fail("spans overlap in one layer at frame " +
                                        std::to_string(std::max(span.from, other.from)));
                        span.instance = stringField(sc, sj, "name", "");
                        span.tween = flagField(sc, sj, "tween", false);
                        if (sj.contains("symbol")) {
                            span.symbol = stringField(sc, sj, "symbol", "");
                        } else if (sj.contains("shape") || sj.contains("text")) {
                            SymbolDef inl;
                            inl.lib = this;
                            // The counter runs through the whole document: art inside symbol a,
                            // then inside symbol b, becomes a#1 and b#2. From here on the span
                            // places it by name like any other symbol.
                            inl.name = name + "#" + std::to_string(++inlineCount);
                            if (sj.contains("shape")) {
                                inl.kind = SymbolDef::ShapeKind;
                                inl.paths = parseShape(sc, sj["shape"]);
                            } else {
                                parseText(sc, sj["text"], inl);
                            }
                            span.symbol = inl.name;
                            definedIn_[inl.name] = file;
                            symbols_[inl.name] = std::move(inl);
                        } else {
                            sc.fail("a span needs \"symbol\", \"shape\" or \"text\"");
                        }
                        parseKeys(sc, sj, span);
                        layer.spans.push_back(std::move(span));
                    }
                    def.layers.push_back(std::move(layer));
                }
            }
        }
        // The symbol is entered only once it has parsed whole; its inline art is already in
        // symbols_ by now.
        definedIn_[name] = file;
        symbols_[name] = std::move(def);
    }
}

// Checks what no single file can show: that the root is defined and is a clip, that placed names
// are defined somewhere, and how placements nest. Waiting files are judged by their outlines, so
// apart from the root's they stay unparsed.
void Library::validate() const {
    if (root_.empty()) throw LibraryError(dir_ + ": no file names the \"root\" symbol");
    const SymbolDef* root = find(root_); // the game starts from it: its file is parsed now
    if (!root)
        throw LibraryError(dir_ + ": the root symbol " + inQuotes(root_) + " is not defined");
    if (root->kind != SymbolDef::ClipKind)
        throw LibraryError(definedIn_.at(root_) + ": symbol " + printable(root_, limits::kQuote) +
                           ": the root symbol must be a clip, not a " +
                           (root->kind == SymbolDef::ShapeKind ? "shape" : "text"));
    auto defined = [&](std::string_view s) {
        return waitingSymbols_.count(s) || symbols_.count(s);
    };
    // Each name is looked up once in the graph; a placed name is looked up among the symbols
    // the first time it is placed, and `fail` runs when none defines it.
    PlacementGraph graph;
    graph.reserve(symbols_.size() + waitingSymbols_.size());
    std::vector<char> found; // by the graph's numbers: a placed name found defined
    // Gives the name its number in the graph and checks that it is defined the first time it is
    // placed. fail has to throw: if it returned, the name would be recorded as found.
    auto placed = [&](std::string_view to, auto fail) {
        const size_t id = graph.node(to);
        if (id >= found.size()) found.resize(id + 1, 0);
        if (!found[id]) {
            if (!defined(to)) fail();
            found[id] = 1;
        }
        return id;
    };
    for (auto& entry : symbols_) {
        const std::string& name = entry.first; // named, not bound: a lambda below takes it
        const SymbolDef& def = entry.second;
        size_t from = SIZE_MAX;
        for (auto& layer : def.layers)
            for (auto& span : layer.spans) {
                const size_t to = placed(span.symbol, [&] {
                    throw LibraryError(definedIn_.at(name) + ": symbol " +
                                       printable(name, limits::kQuote) + " places " +
                                       inQuotes(span.symbol) +
                                       ", which no file of the library defines");
                });
                // The placing symbol is numbered at its first span; SIZE_MAX means not yet, and a
                // symbol without spans is not looked up here at all.
                if (from == SIZE_MAX) from = graph.node(name);
                graph.place(from, to); // a span's own art is a symbol too
            }
    }
    for (auto& w : waiting_) {
        // A file already parsed, such as the root's, had its symbols covered by the loop above.
        if (w.parsed) continue;
        // The null data pointer of a fresh view tells "no name yet" apart from a symbol whose name
        // is empty.
        std::string_view lastFrom;
        size_t from = 0;
        for (auto& place : w.outline.places) {
            const std::string_view placing = place.first, to = place.second;
            const size_t id = placed(to, [&] {
                throw LibraryError(w.file + ": symbol " + printable(placing, limits::kQuote) +
                                   " places " + inQuotes(to) +
                                   ", which no file of the library defines");
            });
            // a symbol's spans come one after another: its name is looked up once
            if (lastFrom.data() == nullptr || placing != lastFrom) {
                from = graph.node(placing);
                lastFrom = placing;
            }
            graph.place(from, id);
        }
        // Art drawn inside a span gets its name, such as door#1, only when its file is parsed, so
        // for a waiting file it enters the graph through the outline's record instead of as a
        // placed name.
        for (auto& [symbol, spans] : w.outline.ownArt)
            graph.addOwnArt(graph.node(symbol), spans);
    }
    checkPlacementNesting(graph, [&](const std::string& symbol) { return fileOf(symbol); });
}

// Answers for parsed and waiting symbols alike without parsing anything, which suits error
// messages; a name in neither map gives the library's folder.
std::string Library::fileOf(const std::string& symbol) const {
    if (auto it = definedIn_.find(symbol); it != definedIn_.end()) return it->second;
    if (auto it = waitingSymbols_.find(symbol); it != waitingSymbols_.end())
        return waiting_[it->second].file;
    return dir_;
}

// Reads the .json files in sorted order, takes a mark and an outline from each, parses at once
// only those whose outline is not plain or whose names clash, and validates the whole. The sort
// keeps the library's mark, and which file is blamed for a duplicate, independent of how the disk
// lists them.
std::shared_ptr<Library> Library::load(const std::string& dir) {
    auto lib = std::make_shared<Library>();
    lib->dir_ = dir;
    fs::path folder = fs::path(dir) / "library";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw LibraryError(folder.string() + ": the asset library folder is missing");
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    if (ec) throw LibraryError(folder.string() + ": cannot be read: " + ec.message());
    std::sort(files.begin(), files.end());
    if (files.empty()) throw LibraryError(folder.string() + ": holds no .json library file");
    // The index, if there is one: an index that cannot be read is none.
    LibraryIndex index;
    if (auto text = readRegularFile((folder / kLibraryIndexFile).string(), limits::kFileBytes)) {
        // Moved into the library before it is read: the outlines view into this text, and waiting
        // files keep them after load returns.
        lib->indexText_ = std::move(*text);
        index = readLibraryIndex(lib->indexText_);
    }
    size_t indexed = 0; // the symbols the index names, to make room for at once
    for (auto& e : index)
        indexed += e.outline.defines.size();
    lib->waitingSymbols_.reserve(indexed);
    size_t total = 0;
    std::string marks;  // each file's name, size and mark, the length before each name
    std::string buffer; // every file is read into it; only what waits with its own outline is kept
    size_t held = 0;    // files held open
    for (auto& f : files) {
        std::string why;
        OpenFile open; // closed at the end of the step unless the file waits held open
        auto read = readRegularFileInto(f.string(), limits::kFileBytes, &buffer, &open, &why);
        if (!read) throw LibraryError(f.string() + ": cannot be read: " + why);
        const std::string_view text = *read;
        const std::string name = f.filename().string();
        const uint64_t fileMark = markOf(text);
        marks.append(std::to_string(name.size()) + ":")
            .append(name)
            .append(std::to_string(text.size()) + ":")
            .append(markText(fileMark))
            .append("\n");
        total += text.size();
        if (total > limits::kLibraryBytes)
            throw LibraryError(f.string() + ": the library's files together exceed " +
                               std::to_string(limits::kLibraryBytes) + " bytes");
        Waiting w{f.string(), nullptr, {}, text.size(), {}, false, false};
        bool plain;
        IndexEntry* entry = findIndexEntry(index, name);
        // An index entry counts only when its size and mark both match the bytes just read;
        // otherwise the file is outlined from its own text.
        if (entry && entry->size == text.size() && entry->mark == fileMark) {
            w.outline = std::move(entry->outline);
            w.fromIndex = plain = true;
        } else {
            // The outline views into the text it was made from, and buffer is overwritten by the
            // next file, so the copy comes first. Held by pointer, the copy keeps its address when
            // w moves into waiting_.
            w.text = std::make_unique<const std::string>(text);
            plain = outlineDocument(*w.text, &w.outline);
        }
        // Its symbols wait under its number, unless another file defines one of them.
        const size_t number = lib->waiting_.size();
        size_t added = 0; // its names looked up so far
        for (; plain && added < w.outline.defines.size(); ++added) {
            const std::string_view symbol = w.outline.defines[added];
            if (lib->symbols_.count(symbol) ||
                lib->waitingSymbols_.try_emplace(symbol, number).first->second != number)
                plain = false;
        }
        if (!plain) { // anything unusual is parsed now, where it reports its own faults
            // The clashing name is counted in added but was not entered by this file, so it stays:
            // with a clash at the third name, added is 3 and the first two are erased.
            for (size_t k = 0; k + 1 < added; ++k)
                lib->waitingSymbols_.erase(w.outline.defines[k]);
            Ctx c{w.file, ""};
            lib->parseFile(text, c);
            continue;
        }
        if (w.fromIndex) {
            // Up to kHeldFiles files stay open, to be read again when one of their symbols is
            // needed; past that the text itself is kept, copied because buffer is reused.
            if (held < limits::kHeldFiles) {
                w.open = std::move(open);
                ++held;
            } else {
                w.text = std::make_unique<const std::string>(text);
            }
        }
        lib->waiting_.push_back(std::move(w));
    }
    lib->mark_ = markText(markOf(marks));
    lib->validate();
    return lib;
}

// Despite const, this can parse a file, change the library's maps and throw LibraryError. Null
// means that no definition of the name was found.
const SymbolDef* Library::find(const std::string& name) const {
    auto it = symbols_.find(name);
    if (it != symbols_.end()) return &it->second;
    auto waiting = waitingSymbols_.find(name);
    if (waiting == waitingSymbols_.end()) return nullptr;
    parseWaiting(waiting->second);
    it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

void Library::parseWaiting(size_t i) const {
    Waiting& w = waiting_[i];
    if (w.parsed) return;
    w.parsed = true;
    // The names leave the waiting map before the parse, as parseDocument refuses a symbol that
    // still waits, and before the text is freed, as the map's keys may view into it. The entry is
    // already marked parsed, so a file that fails here is not tried again.
    for (auto symbol : w.outline.defines)
        if (auto it = waitingSymbols_.find(symbol); it != waitingSymbols_.end() && it->second == i)
            waitingSymbols_.erase(it);
    std::unique_ptr<const std::string> text = std::move(w.text);
    if (!text) { // read again, through the file the load opened
        std::string why;
        auto again = w.open.readFromStart(w.size, &why);
        w.open.close();
        if (!again) throw LibraryError(w.file + ": cannot be read: " + why);
        text = std::make_unique<const std::string>(std::move(*again));
    }
    // validate relied on the index's outline for this file, so the text is outlined afresh and
    // must agree before its symbols are used.
    if (w.fromIndex) { // what the checks at load took from the index must be what it holds
        FileOutline own;
        if (!outlineDocument(*text, &own) || own != w.outline)
            throw LibraryError(w.file + ": is not what " + kLibraryIndexFile +
                               " says of it (write the index again, or remove it)");
    }
    w.outline = {}; // it may view into the text, which goes once it is parsed
    // The library owns its definitions; parsing a waiting file only adds to them.
    Ctx c{w.file, ""};
    const_cast<Library*>(this)->parseFile(*text, c);
}

// Brings out at once the faults that would otherwise show only when a symbol is first used.
void Library::loadAll() const {
    for (size_t i = 0; i < waiting_.size(); ++i)
        parseWaiting(i);
}

// ---- building

namespace {
// Made on first use, so registering works at any point of start-up. It belongs to the process, not
// to one library.
std::map<std::string, ClipFactory>& registry() {
    static std::map<std::string, ClipFactory> r;
    return r;
}
} // namespace

// Registering a name again replaces its factory, for clips built from then on.
void registerClass(const std::string& className, ClipFactory make) {
    registry()[className] = std::move(make);
}

ObjPtr Library::build(const std::string& symbol) const {
    const SymbolDef* def = find(symbol);
    if (!def) throw LibraryError("the library defines no symbol " + inQuotes(symbol));
    // A loaded library nests no deeper than its limit; this guards libraries built from
    // documents that were never validated, and code that builds while it is built.
    if (building_ >= limits::kBuildNesting)
        throw LibraryError(fileOf(symbol) + ": symbol " + printable(symbol, limits::kQuote) +
                           ": built inside other symbols more than " +
                           std::to_string(limits::kBuildNesting) + " levels deep");
    ++building_;
    // Lowers the count on return and on an exception alike; without it each failed build would use
    // up a level for good.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{building_};
    ObjPtr out;
    switch (def->kind) {
    case SymbolDef::ShapeKind: {
        auto s = std::make_shared<Shape>();
        s->paths = def->paths;
        out = s;
        break;
    }
    case SymbolDef::TextKind: {
        auto t = std::make_shared<Text>();
        t->style = def->textStyle;
        t->setText(def->text);
        out = t;
        break;
    }
    case SymbolDef::ClipKind: {
        // Classes are matched by the symbol's own name, and for clips only; a clip symbol nobody
        // registered becomes a plain Clip.
        auto it = registry().find(symbol);
        std::shared_ptr<Clip> c = it != registry().end() ? it->second() : std::make_shared<Clip>();
        c->className = symbol;
        c->attach(def);
        out = c;
        break;
    }
    }
    if (out->className.empty()) out->className = symbol;
    return out;
}

ObjPtr Library::build(const Span& span, int frame) const {
    ObjPtr o = build(span.symbol);
    // The instance name and placement are set after the symbol is built, so a class cannot rely on
    // them in its constructor or while it is attached.
    o->name = span.instance;
    Placement p = span.at(frame);
    o->setPos(p.x, p.y);
    o->setScaleX(p.sx);
    o->setScaleY(p.sy);
    o->setRotation(p.rot);
    o->setAlpha(p.alpha);
    o->setVisible(p.visible);
    return o;
}

std::shared_ptr<Clip> Library::buildClip(const std::string& symbol) const {
    auto c = std::dynamic_pointer_cast<Clip>(build(symbol));
    // The cast gives null for a shape or a text; an undefined symbol has already thrown in build.
    if (!c) throw LibraryError("symbol " + inQuotes(symbol) + " is not a clip");
    return c;
}

} // namespace eng
