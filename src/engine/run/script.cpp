#include "engine/run/script.h"

#include "engine/core/safe_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace eng {

namespace {

// What a script may ask for. A wait longer than an hour of virtual time or a million frames
// is a mistake, not a test; points lie within a stage's reach; a stage side is as large as
// `--size` allows.
constexpr double kMaxWaitMs = 60.0 * 60 * 1000;
constexpr double kMaxFrames = 1e6;
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxStageSide = 16384;
// A drag moves the pointer every few pixels, in at most this many moves.
constexpr double kDragStepPx = 8;
constexpr int kMaxDragMoves = 1000;
// A wheel turns at most this many notches in one command.
constexpr double kMaxNotches = 100;
// Keys by the names X gives them (xdotool's names): Escape is the back key, Return and space
// answer a dialog.
struct NamedKey {
    const char* name;
    Key key;
};
const NamedKey kKeyNames[] = {{"Escape", KeyBack}, {"Left", KeyLeft},     {"Right", KeyRight},
                              {"Down", KeyDown},   {"Return", KeyAccept}, {"space", KeyAccept},
                              {"Menu", KeyMenu}};
// A command fits on a line of this many bytes; a longer line is a mistake (or an attack on
// the memory that splitting it would take).
constexpr size_t kMaxLineBytes = 64 * 1024;

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        out.push_back(cur);
    return out;
}

bool matches(const DisplayObject& o, const std::string& seg) {
    if (seg == "*") return true;
    if (!seg.empty() && seg[0] == '@') return o.className == seg.substr(1);
    return o.name == seg;
}

// Depth-first: every object reached by the segments from `from`, visible ones first found.
void walk(DisplayObject& from, const std::vector<std::string>& segs, size_t i,
          std::vector<DisplayObject*>& found) {
    if (i == segs.size()) {
        found.push_back(&from);
        return;
    }
    Container* c = from.asContainer();
    if (!c) return;
    auto kids = c->children();
    if (!segs[i].empty() && segs[i][0] == '@') {
        // The first visible child of that class.
        for (auto& k : kids)
            if (matches(*k, segs[i]) && k->visible()) {
                walk(*k, segs, i + 1, found);
                return;
            }
        for (auto& k : kids)
            if (matches(*k, segs[i])) {
                walk(*k, segs, i + 1, found);
                return;
            }
        return;
    }
    for (auto& k : kids)
        if (matches(*k, segs[i])) walk(*k, segs, i + 1, found);
}

// Whether a word is meant as a number rather than an instance path (names start with a
// letter, `@` or `*`).
bool looksNumeric(const std::string& s) {
    return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' ||
                          s[0] == '+' || s[0] == '.');
}

// The whole word as a finite decimal number (an optional sign, digits, a fraction, an
// exponent); nothing for anything else, NaN and infinities included.
std::optional<double> finiteNumber(const std::string& s) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    if (first == last || *first == '+') return std::nullopt;
    double v = 0;
#ifdef __EMSCRIPTEN__
    // The web's C++ library reads no floating-point from_chars: strtod reads the same decimal
    // form once the word holds nothing else (no spaces, hexadecimal, "inf" or "nan").
    if (std::string_view(first, size_t(last - first)).find_first_not_of("0123456789.eE+-") !=
        std::string_view::npos)
        return std::nullopt;
    const std::string word(first, last);
    char* end = nullptr;
    v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
#else
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
#endif
    return v;
}

// A number from `lo` to `hi`; `whole` asks for an integer.
std::optional<double> numberIn(const std::string& s, double lo, double hi, bool whole = false) {
    std::optional<double> v = finiteNumber(s);
    if (!v || *v < lo || *v > hi || (whole && *v != std::floor(*v))) return std::nullopt;
    return v;
}

} // namespace

DisplayObject* resolvePath(Runtime& rt, const std::string& path, std::string* error) {
    Clip* root = rt.root();
    std::vector<std::string> segs = split(path, '.');
    std::vector<DisplayObject*> found;
    if (root) walk(*root, segs, 0, found);
    if (found.empty()) {
        *error = "path \"" + path + "\" does not resolve";
        return nullptr;
    }
    for (auto* o : found)
        if (o->visibleOnStage()) return o;
    *error = "\"" + path + "\" is not visible";
    return nullptr;
}

std::vector<std::string> scriptWords(std::string line) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> out;
    for (std::string w; words >> w;)
        out.push_back(w);
    return out;
}

ScriptRun::ScriptRun(Runtime& rt, const std::string& text, std::string name, ScriptHooks hooks,
                     std::ostream& out, std::ostream& err)
    : rt_(rt), in_(text), name_(std::move(name)), hooks_(std::move(hooks)), out_(out), err_(err) {}

bool ScriptRun::play(const TimeSlice& slice) {
    waitMs_ = 0;
    while (!over()) {
        // First what is left of the command in progress, each step's time from where the
        // clock stood when that step began.
        while (!steps_.empty()) {
            if (!stepEnd_) stepEnd_ = rt_.clock().now() + std::max(steps_.front().ms, 0.0);
            Advanced moved = rt_.advanceTo(*stepEnd_, slice);
            if (!moved.reached) {
                waitMs_ = moved.waitMs;
                return false;
            }
            stepEnd_.reset();
            std::function<void()> after = std::move(steps_.front().after);
            steps_.pop_front();
            if (after) after();
        }
        if (commandDone_) {
            commandDone_ = false;
            int code = 0;
            if (rt_.platform().exitRequested(&code)) {
                end(code);
                break;
            }
            if (slice.over && slice.over()) return false;
        }
        std::string line;
        if (!std::getline(in_, line)) {
            end(0);
            break;
        }
        ++lineNo_;
        if (line.size() > kMaxLineBytes) {
            err_ << printable(name_, 400) << ":" << lineNo_ << ": the line is longer than "
                 << kMaxLineBytes << " bytes\n";
            end(1);
            break;
        }
        if (!command(line)) {
            end(1);
            break;
        }
    }
    return true;
}

bool ScriptRun::command(const std::string& line) {
    std::vector<std::string> args = scriptWords(line);
    if (args.empty()) return true;
    std::string cmd = args[0];
    args.erase(args.begin());
    // Everything in the message may come from the script: escaped and cut, on one line.
    auto fail = [&](const std::string& what) {
        err_ << printable(name_, 400) << ":" << lineNo_ << ": " << printable(what, 400) << "\n";
        return false;
    };

    // Points: two numbers or one path each.
    std::vector<Point> pts;
    std::string problem;
    auto points = [&](size_t want) -> bool {
        pts.clear();
        size_t i = 0;
        while (i < args.size()) {
            if (looksNumeric(args[i])) {
                if (i + 1 >= args.size() || !looksNumeric(args[i + 1])) {
                    problem = "a point is two numbers X Y or one instance path";
                    return false;
                }
                auto x = numberIn(args[i], -kMaxCoordinate, kMaxCoordinate);
                auto y = numberIn(args[i + 1], -kMaxCoordinate, kMaxCoordinate);
                if (!x || !y) {
                    problem = "a coordinate is a number from -100000 to 100000, not \"" +
                              args[x ? i + 1 : i] + "\"";
                    return false;
                }
                pts.push_back({*x, *y});
                i += 2;
            } else {
                DisplayObject* o = resolvePath(rt_, args[i], &problem);
                if (!o) return false;
                pts.push_back(o->visibleStageBounds().centre());
                ++i;
            }
        }
        if (pts.size() != want) {
            problem = cmd + " takes " + std::to_string(want) + (want == 1 ? " point" : " points");
            return false;
        }
        return true;
    };
    // The one argument of `cmd`, a number from `lo` to `hi`.
    auto only = [&](double lo, double hi, bool whole) -> std::optional<double> {
        if (args.size() != 1) return std::nullopt;
        return numberIn(args[0], lo, hi, whole);
    };

    Stage& stage = rt_.stage();
    if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
        if (!points(1)) return fail(problem);
        if (cmd == "tap") {
            stage.pointerMove(pts[0]);
            stage.pointerDown(pts[0]);
            stage.pointerUp(pts[0]);
        } else if (cmd == "press") {
            stage.pointerMove(pts[0]);
            stage.pointerDown(pts[0]);
        } else if (cmd == "move") {
            stage.pointerMove(pts[0]);
        } else {
            stage.pointerUp(pts[0]);
        }
    } else if (cmd == "touch") {
        // A finger of its own, beside the mouse: down, moves and up, each a line.
        auto id = args.size() >= 2 ? numberIn(args[0], 1, kMaxFingers, true) : std::nullopt;
        const std::string what = args.size() >= 2 ? args[1] : "";
        if (!id || (what != "down" && what != "move" && what != "up"))
            return fail("touch takes a finger 1 to " + std::to_string(kMaxFingers) +
                        ", down, move or up, and a point");
        args.erase(args.begin(), args.begin() + 2);
        if (!points(1)) return fail(problem);
        const int finger = int(*id);
        const bool down = stage.pointerIsDown(finger);
        const std::string named = "finger " + std::to_string(finger);
        if (what == "down") {
            if (down) return fail(named + " is already down");
            stage.pointerMove(pts[0], finger);
            stage.pointerDown(pts[0], finger);
        } else if (!down) {
            return fail(named + " is not down");
        } else if (what == "move") {
            stage.pointerMove(pts[0], finger);
        } else {
            stage.pointerUp(pts[0], finger);
        }
    } else if (cmd == "drag" || cmd == "swipe") {
        if (!points(2)) return fail(problem);
        Point a = pts[0], b = pts[1];
        if (cmd == "swipe") {
            stage.touchBegin(a);
            steps_.push_back({kFrameMs * 3, [this, b] { rt_.stage().touchEnd(b); }});
        } else {
            stage.pointerMove(a);
            stage.pointerDown(a);
            double dist = std::hypot(b.x - a.x, b.y - a.y);
            int steps = int(std::clamp(dist / kDragStepPx, 1.0, double(kMaxDragMoves)));
            for (int i = 1; i <= steps; ++i) {
                double t = double(i) / steps;
                Point at{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                steps_.push_back({kFrameMs, [this, at] { rt_.stage().pointerMove(at); }});
            }
            steps_.push_back({kFrameMs, [this, b] { rt_.stage().pointerUp(b); }});
        }
    } else if (cmd == "back") {
        rt_.backKey();
    } else if (cmd == "key") {
        const NamedKey* k = nullptr;
        for (const NamedKey& named : kKeyNames)
            if (args.size() == 1 && args[0] == named.name) k = &named;
        if (!k) return fail("key takes one of Escape, Left, Right, Down, Return, space, Menu");
        rt_.key(k->key);
    } else if (cmd == "wheel") {
        auto n = args.size() >= 2 ? numberIn(args.back(), -kMaxNotches, kMaxNotches, true)
                                  : std::nullopt;
        if (!n) return fail("wheel takes a point and whole notches from -100 to 100");
        args.pop_back();
        if (!points(1)) return fail(problem);
        stage.pointerMove(pts[0]);
        stage.wheel(pts[0], int(*n));
    } else if (cmd == "background") {
        stage.dispatchStage("deactivate");
    } else if (cmd == "foreground") {
        stage.dispatchStage("activate");
    } else if (cmd == "resize") {
        auto w = args.size() == 2 ? numberIn(args[0], 1, kMaxStageSide, true) : std::nullopt;
        auto h = args.size() == 2 ? numberIn(args[1], 1, kMaxStageSide, true) : std::nullopt;
        if (!w || !h) return fail("resize takes a width and a height, whole pixels 1 to 16384");
        stage.resize(int(*w), int(*h));
    } else if (cmd == "wait") {
        auto ms = only(0, kMaxWaitMs, false);
        if (!ms) return fail("wait takes milliseconds from 0 to 3600000");
        if (*ms >= kPlayerPauseMs && hooks_.pause)
            pauseUntil(rt_.clock().now() + *ms, false);
        else
            steps_.push_back({*ms, nullptr});
    } else if (cmd == "frames") {
        auto n = only(0, kMaxFrames, true);
        if (!n) return fail("frames takes a whole count from 0 to 1000000");
        steps_.push_back({*n * kFrameMs, nullptr});
    } else if (cmd == "shot") {
        if (args.size() != 1) return fail("shot takes a file name");
        std::string error;
        if (!hooks_.shot || !hooks_.shot(args[0], &error)) return fail("shot failed: " + error);
    } else if (cmd == "state") {
        if (hooks_.state) out_ << hooks_.state() << "\n";
        out_.flush();
    } else {
        return fail("unknown command \"" + cmd + "\"");
    }
    commandDone_ = true;
    return true;
}

void ScriptRun::pauseUntil(double end, bool asked) {
    const double left = end - rt_.clock().now();
    if (left <= 0) return;
    if (asked && hooks_.pause()) {
        steps_.push_back({left, nullptr});
        return;
    }
    // The first frame shows what the command before the wait changed; the hook is asked after.
    steps_.push_back({std::min(kFrameMs, left), [this, end] { pauseUntil(end, true); }});
}

int runScript(Runtime& rt, const std::string& text, const std::string& name,
              const ScriptHooks& hooks, std::ostream& out, std::ostream& err) {
    ScriptRun run(rt, text, name, hooks, out, err);
    run.play();
    return run.status();
}

} // namespace eng
