#include "engine/run/script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <vector>

namespace eng {

namespace {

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

bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == 0;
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

int runScript(Runtime& rt, const std::string& text, const std::string& name,
              const ScriptHooks& hooks, std::ostream& out, std::ostream& err) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        if (args.empty()) continue;
        std::string cmd = args[0];
        args.erase(args.begin());
        std::string where = name + ":" + std::to_string(lineNo) + ": ";
        auto fail = [&](const std::string& what) {
            err << where << what << "\n";
            return 1;
        };

        // Points: two numbers or one path each.
        std::vector<Point> pts;
        std::string problem;
        auto points = [&](size_t want) -> bool {
            pts.clear();
            size_t i = 0;
            while (i < args.size()) {
                if (isNumber(args[i])) {
                    if (i + 1 >= args.size() || !isNumber(args[i + 1])) {
                        problem = "a point is two numbers X Y or one instance path";
                        return false;
                    }
                    pts.push_back({std::atof(args[i].c_str()), std::atof(args[i + 1].c_str())});
                    i += 2;
                } else {
                    DisplayObject* o = resolvePath(rt, args[i], &problem);
                    if (!o) return false;
                    pts.push_back(o->visibleStageBounds().centre());
                    ++i;
                }
            }
            if (pts.size() != want) {
                problem =
                    cmd + " takes " + std::to_string(want) + (want == 1 ? " point" : " points");
                return false;
            }
            return true;
        };
        auto number = [&](size_t idx, double* v) {
            if (idx >= args.size() || !isNumber(args[idx])) return false;
            *v = std::atof(args[idx].c_str());
            return true;
        };

        Stage& stage = rt.stage();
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
        } else if (cmd == "drag" || cmd == "swipe") {
            if (!points(2)) return fail(problem);
            Point a = pts[0], b = pts[1];
            if (cmd == "swipe") {
                stage.touchBegin(a);
                rt.advance(kFrameMs * 3);
                stage.touchEnd(b);
            } else {
                stage.pointerMove(a);
                stage.pointerDown(a);
                double dist = std::hypot(b.x - a.x, b.y - a.y);
                int steps = std::max(1, static_cast<int>(dist / 8));
                for (int i = 1; i <= steps; ++i) {
                    double t = double(i) / steps;
                    rt.advance(kFrameMs);
                    stage.pointerMove({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                }
                rt.advance(kFrameMs);
                stage.pointerUp(b);
            }
        } else if (cmd == "back") {
            rt.backKey();
        } else if (cmd == "background") {
            stage.dispatchStage("deactivate");
        } else if (cmd == "foreground") {
            stage.dispatchStage("activate");
        } else if (cmd == "resize") {
            double w, h;
            if (!number(0, &w) || !number(1, &h) || w < 1 || h < 1)
                return fail("resize takes a width and a height in pixels");
            stage.resize(static_cast<int>(w), static_cast<int>(h));
        } else if (cmd == "wait") {
            double ms;
            if (!number(0, &ms) || ms < 0) return fail("wait takes milliseconds");
            rt.advance(ms);
        } else if (cmd == "frames") {
            double n;
            if (!number(0, &n) || n < 0) return fail("frames takes a count");
            rt.advance(n * kFrameMs);
        } else if (cmd == "shot") {
            if (args.size() != 1) return fail("shot takes a file name");
            std::string error;
            if (!hooks.shot || !hooks.shot(args[0], &error)) return fail("shot failed: " + error);
        } else if (cmd == "state") {
            if (hooks.state) out << hooks.state() << "\n";
            out.flush();
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        int code = 0;
        if (rt.platform().exitRequested(&code)) return code;
    }
    return 0;
}

} // namespace eng
