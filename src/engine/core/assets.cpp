#include "engine/core/assets.h"

#include "engine/core/svgpath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace eng {

using json = nlohmann::json;
namespace fs = std::filesystem;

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
    if (!tween || !after || after->frame == before->frame) return *before;
    double t = double(frame - before->frame) / double(after->frame - before->frame);
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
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

struct Ctx {
    std::string file;
    std::string where;
    [[noreturn]] void fail(const std::string& what) const {
        throw LibraryError(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
};

uint32_t parseColour(const Ctx& c, const json& v) {
    if (!v.is_string()) c.fail("colour must be a string like \"#rrggbb\"");
    std::string s = v.get<std::string>();
    if (s.size() != 7 || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(ch); }))
        c.fail("bad colour \"" + s + "\"");
    return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

double num(const Ctx& c, const json& o, const char* key, double dflt) {
    if (!o.contains(key)) return dflt;
    if (!o[key].is_number()) c.fail(std::string("\"") + key + "\" must be a number");
    return o[key].get<double>();
}

std::vector<double> numbers(const Ctx& c, const json& v, const char* key, size_t minN,
                            size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN)
        c.fail(std::string("\"") + key + "\" must be an array of " + std::to_string(minN) +
               (minN == maxN ? "" : " to " + std::to_string(maxN)) + " numbers");
    std::vector<double> out;
    for (auto& x : v) {
        if (!x.is_number()) c.fail(std::string("\"") + key + "\" must hold numbers");
        out.push_back(x.get<double>());
    }
    return out;
}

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
        auto n = numbers(c, v["linear"], "linear", 4, 4);
        p.kind = Paint::Linear;
        p.p0 = {n[0], n[1]};
        p.p1 = {n[2], n[3]};
    } else if (v.contains("radial")) {
        auto n = numbers(c, v["radial"], "radial", 3, 3);
        p.kind = Paint::Radial;
        p.p0 = {n[0], n[1]};
        p.p1 = {n[2], 0};
    } else {
        c.fail("gradient needs \"linear\" or \"radial\"");
    }
    if (!v.contains("stops") || !v["stops"].is_array() || v["stops"].size() < 2)
        c.fail("gradient needs at least two \"stops\"");
    for (auto& s : v["stops"]) {
        if (!s.is_array() || s.size() < 2 || s.size() > 3 || !s[0].is_number())
            c.fail("a stop is [offset, \"#rrggbb\"] or [offset, \"#rrggbb\", alpha]");
        GradientStop st{s[0].get<double>(), parseColour(c, s[1]), alpha};
        if (s.size() == 3) {
            if (!s[2].is_number()) c.fail("stop alpha must be a number");
            st.alpha = s[2].get<double>() * alpha;
        }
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
        try {
            if (pj.contains("d")) {
                if (!pj["d"].is_string()) c.fail("\"d\" must be a string");
                p.cmds = parseSvgPath(pj["d"].get<std::string>());
            } else if (pj.contains("rect")) {
                auto n = numbers(c, pj["rect"], "rect", 4, 5);
                p.cmds = rectPath(n[0], n[1], n[2], n[3], n.size() == 5 ? n[4] : 0);
            } else if (pj.contains("ellipse")) {
                auto n = numbers(c, pj["ellipse"], "ellipse", 4, 4);
                p.cmds = ellipsePath(n[0], n[1], n[2], n[3]);
            } else {
                c.fail("a path needs \"d\", \"rect\" or \"ellipse\"");
            }
        } catch (const std::invalid_argument& e) {
            c.fail(std::string("bad path data: ") + e.what());
        }
        double alpha = num(c, pj, "alpha", 1);
        if (pj.contains("fill")) p.fill = parsePaint(c, pj["fill"], alpha);
        if (pj.contains("stroke")) p.stroke = parsePaint(c, pj["stroke"], 1);
        p.strokeWidth = num(c, pj, "width", 1);
        p.evenOdd = pj.value("evenodd", false);
        if (p.fill.kind == Paint::None && p.stroke.kind == Paint::None)
            c.fail("a path needs a \"fill\" or a \"stroke\"");
        out.push_back(std::move(p));
    }
    return out;
}

void parseText(const Ctx& c, const json& v, SymbolDef& def) {
    if (!v.is_object()) c.fail("a text must be an object");
    if (!v.contains("text") || !v["text"].is_string()) c.fail("text needs a \"text\" string");
    def.kind = SymbolDef::TextKind;
    def.text = v["text"].get<std::string>();
    def.textStyle.size = num(c, v, "size", 16);
    if (v.contains("color")) def.textStyle.rgb = parseColour(c, v["color"]);
    def.textStyle.bold = v.value("bold", false);
    def.textStyle.width = num(c, v, "width", 0);
    def.textStyle.lineHeight = num(c, v, "lineHeight", 1.2);
    std::string align = v.value("align", "left");
    if (align == "left")
        def.textStyle.align = TextStyle::Left;
    else if (align == "center")
        def.textStyle.align = TextStyle::Center;
    else if (align == "right")
        def.textStyle.align = TextStyle::Right;
    else
        c.fail("\"align\" must be left, center or right");
}

Placement parsePlacement(const Ctx& c, const json& v, Placement base) {
    base.x = num(c, v, "x", base.x);
    base.y = num(c, v, "y", base.y);
    base.sx = num(c, v, "sx", base.sx);
    base.sy = num(c, v, "sy", base.sy);
    base.rot = num(c, v, "rot", base.rot);
    base.alpha = num(c, v, "alpha", base.alpha);
    if (v.contains("visible")) {
        if (!v["visible"].is_boolean()) c.fail("\"visible\" must be true or false");
        base.visible = v["visible"].get<bool>();
    }
    return base;
}

// Reads the outline of a library document without building it: the names of the symbols it
// defines and the symbols its spans place. Returns false when the document holds anything
// besides symbols, or is not plain enough to be sure (the file is then parsed now).
bool outline(const std::string& t, std::vector<std::string>* defines,
             std::vector<std::string>* places) {
    enum class In { Object, Array };
    std::vector<In> stack;
    bool expectKey = false, inSymbols = false;
    std::string lastKey;
    size_t i = 0, n = t.size();
    auto readString = [&](std::string* out) {
        size_t end = ++i;
        while (end < n && t[end] != '"') {
            if (t[end] == '\\') return false; // escapes: leave it to the real parser
            ++end;
        }
        if (end >= n) return false;
        *out = t.substr(i, end - i);
        i = end + 1;
        return true;
    };
    while (i < n) {
        char ch = t[i];
        if (ch == '{' || ch == '[') {
            stack.push_back(ch == '{' ? In::Object : In::Array);
            expectKey = ch == '{';
            ++i;
        } else if (ch == '}' || ch == ']') {
            if (stack.empty() || (ch == '}') != (stack.back() == In::Object)) return false;
            stack.pop_back();
            expectKey = false;
            ++i;
        } else if (ch == ',') {
            expectKey = !stack.empty() && stack.back() == In::Object;
            ++i;
        } else if (ch == '"') {
            std::string s;
            if (!readString(&s)) return false;
            if (expectKey) {
                lastKey = s;
                expectKey = false;
                if (stack.size() == 1) {
                    if (s != "symbols") return false; // root, sounds: parsed now
                    inSymbols = true;
                } else if (stack.size() == 2) {
                    defines->push_back(s);
                }
            } else if (lastKey == "symbol") {
                places->push_back(s);
            }
        } else {
            ++i;
        }
    }
    return stack.empty() && inSymbols;
}

} // namespace

void Library::addDocument(const std::string& text, const std::string& file) {
    Ctx c{file, ""};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        c.fail(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object()) c.fail("the document must be an object");
    if (doc.contains("root")) {
        if (!doc["root"].is_string()) c.fail("\"root\" must be a symbol name");
        if (!root_.empty()) c.fail("a second \"root\" (the first is " + root_ + ")");
        root_ = doc["root"].get<std::string>();
    }
    if (doc.contains("sounds")) {
        if (!doc["sounds"].is_object()) c.fail("\"sounds\" must be an object");
        for (auto& [id, path] : doc["sounds"].items()) {
            if (!path.is_string()) c.fail("sound \"" + id + "\" must name a file");
            std::string p = path.get<std::string>();
            sounds_[id] =
                dir_.empty() || fs::path(p).is_absolute() ? p : (fs::path(dir_) / p).string();
        }
    }
    if (!doc.contains("symbols")) return;
    if (!doc["symbols"].is_object()) c.fail("\"symbols\" must be an object");
    int inlineCount = 0;
    for (auto& [name, sv] : doc["symbols"].items()) {
        c.where = "symbol " + name;
        if (symbols_.count(name)) c.fail("defined twice (also in " + definedIn_[name] + ")");
        if (auto w = waitingSymbols_.find(name); w != waitingSymbols_.end())
            c.fail("defined twice (also in " + waiting_[w->second].file + ")");
        if (!sv.is_object()) c.fail("must be an object");
        SymbolDef def;
        def.name = name;
        def.lib = this;
        if (sv.contains("shape")) {
            def.kind = SymbolDef::ShapeKind;
            def.paths = parseShape(c, sv["shape"]);
        } else if (sv.contains("text")) {
            parseText(c, sv, def);
        } else {
            def.kind = SymbolDef::ClipKind;
            def.frames = static_cast<int>(num(c, sv, "frames", 1));
            if (def.frames < 1) c.fail("\"frames\" must be at least 1");
            def.mouseChildren = sv.value("mouseChildren", true);
            def.mouseEnabled = sv.value("mouseEnabled", true);
            def.autoplay = sv.value("autoplay", true);
            if (sv.contains("labels")) {
                if (!sv["labels"].is_object()) c.fail("\"labels\" must be an object");
                for (auto& [label, f] : sv["labels"].items()) {
                    if (!f.is_number_integer() || f.get<int>() < 1 || f.get<int>() > def.frames)
                        c.fail("label \"" + label + "\" must be a frame from 1 to " +
                               std::to_string(def.frames));
                    def.labels[label] = f.get<int>();
                }
            }
            if (sv.contains("layers")) {
                if (!sv["layers"].is_array()) c.fail("\"layers\" must be an array");
                for (auto& lj : sv["layers"]) {
                    if (!lj.is_array()) c.fail("a layer must be an array of spans");
                    Layer layer;
                    for (auto& sj : lj) {
                        if (!sj.is_object()) c.fail("a span must be an object");
                        Span span;
                        span.from = static_cast<int>(num(c, sj, "from", 1));
                        span.to = static_cast<int>(num(c, sj, "to", def.frames));
                        if (span.from < 1 || span.to > def.frames || span.from > span.to)
                            c.fail("span frames " + std::to_string(span.from) + ".." +
                                   std::to_string(span.to) + " outside 1.." +
                                   std::to_string(def.frames));
                        for (auto& other : layer.spans)
                            if (span.from <= other.to && other.from <= span.to)
                                c.fail("spans overlap in one layer at frame " +
                                       std::to_string(std::max(span.from, other.from)));
                        span.instance = sj.value("name", "");
                        span.tween = sj.value("tween", false);
                        if (sj.contains("symbol")) {
                            if (!sj["symbol"].is_string()) c.fail("\"symbol\" must be a name");
                            span.symbol = sj["symbol"].get<std::string>();
                        } else if (sj.contains("shape") || sj.contains("text")) {
                            SymbolDef inl;
                            inl.lib = this;
                            inl.name = name + "#" + std::to_string(++inlineCount);
                            if (sj.contains("shape")) {
                                inl.kind = SymbolDef::ShapeKind;
                                inl.paths = parseShape(c, sj["shape"]);
                            } else {
                                parseText(c, sj["text"], inl);
                            }
                            span.symbol = inl.name;
                            definedIn_[inl.name] = file;
                            symbols_[inl.name] = std::move(inl);
                        } else {
                            c.fail("a span needs \"symbol\", \"shape\" or \"text\"");
                        }
                        Placement first = parsePlacement(c, sj, Placement{});
                        first.frame = span.from;
                        span.keys.push_back(first);
                        if (sj.contains("keys")) {
                            if (!sj["keys"].is_array()) c.fail("\"keys\" must be an array");
                            for (auto& kj : sj["keys"]) {
                                if (!kj.is_object() || !kj.contains("frame"))
                                    c.fail("a key needs a \"frame\"");
                                Placement k = parsePlacement(c, kj, span.keys.back());
                                k.frame = static_cast<int>(num(c, kj, "frame", 0));
                                if (k.frame <= span.keys.back().frame || k.frame > span.to)
                                    c.fail("keys must be in frame order inside their span");
                                span.keys.push_back(k);
                            }
                        }
                        layer.spans.push_back(std::move(span));
                    }
                    def.layers.push_back(std::move(layer));
                }
            }
        }
        definedIn_[name] = file;
        symbols_[name] = std::move(def);
    }
}

void Library::validate() const {
    if (root_.empty()) throw LibraryError(dir_ + ": no file names the \"root\" symbol");
    if (!symbols_.count(root_))
        throw LibraryError(dir_ + ": the root symbol \"" + root_ + "\" is not defined");
    auto defined = [&](const std::string& s) {
        return symbols_.count(s) || waitingSymbols_.count(s);
    };
    for (auto& [name, def] : symbols_)
        for (auto& layer : def.layers)
            for (auto& span : layer.spans)
                if (!defined(span.symbol))
                    throw LibraryError(definedIn_.at(name) + ": symbol " + name + " places \"" +
                                       span.symbol + "\", which no file of the library defines");
    for (auto& w : waiting_)
        for (auto& s : w.places)
            if (!w.parsed && !defined(s))
                throw LibraryError(w.file + ": a symbol places \"" + s +
                                   "\", which no file of the library defines");
}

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
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw LibraryError(f.string() + ": cannot be read");
        std::stringstream ss;
        ss << in.rdbuf();
        Waiting w{f.string(), ss.str(), {}, false};
        std::vector<std::string> defines;
        bool plain = outline(w.text, &defines, &w.places);
        for (auto& name : defines)
            if (lib->symbols_.count(name) || lib->waitingSymbols_.count(name)) plain = false;
        if (!plain) { // anything unusual is parsed now, where it reports its own faults
            lib->addDocument(w.text, w.file);
            continue;
        }
        for (auto& name : defines)
            lib->waitingSymbols_[name] = lib->waiting_.size();
        lib->waiting_.push_back(std::move(w));
    }
    lib->validate();
    return lib;
}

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
    std::string text = std::move(w.text);
    for (auto it = waitingSymbols_.begin(); it != waitingSymbols_.end();)
        it = it->second == i ? waitingSymbols_.erase(it) : std::next(it);
    // The library owns its definitions; parsing a waiting file only adds to them.
    const_cast<Library*>(this)->addDocument(text, w.file);
}

void Library::loadAll() const {
    for (size_t i = 0; i < waiting_.size(); ++i)
        parseWaiting(i);
}

// ---- building

namespace {
std::map<std::string, ClipFactory>& registry() {
    static std::map<std::string, ClipFactory> r;
    return r;
}
} // namespace

void registerClass(const std::string& className, ClipFactory make) {
    registry()[className] = std::move(make);
}

ObjPtr Library::build(const std::string& symbol) const {
    const SymbolDef* def = find(symbol);
    if (!def) throw LibraryError("the library defines no symbol \"" + symbol + "\"");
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
    if (!c) throw LibraryError("symbol \"" + symbol + "\" is not a clip");
    return c;
}

} // namespace eng
