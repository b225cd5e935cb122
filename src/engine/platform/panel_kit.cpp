#include "engine/platform/panel_kit.h"

#include "engine/core/stage.h"
#include "engine/core/svgpath.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace eng::panel {

namespace {

// Index of the start of the UTF-8 character before `i`.
size_t prevChar(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// Index just past the UTF-8 character at `i`.
size_t nextChar(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

Path filledRect(Rect r, Paint fill) {
    Path p;
    p.cmds = rectPath(r.x, r.y, r.w, r.h);
    p.fill = std::move(fill);
    return p;
}

Path roundRectPath(Rect r, double radius, Paint fill, Paint stroke, double strokeWidth) {
    Path p;
    p.cmds = rectPath(r.x, r.y, r.w, r.h, std::clamp(radius, 0.0, std::min(r.w, r.h) / 2));
    p.fill = std::move(fill);
    p.stroke = std::move(stroke);
    p.strokeWidth = strokeWidth;
    return p;
}

std::shared_ptr<Shape> shapeOf(std::vector<Path> paths) {
    auto s = std::make_shared<Shape>();
    s->paths = std::move(paths);
    return s;
}

std::shared_ptr<Shape> cardShape(Rect r, double radius) {
    return shapeOf({
        roundRectPath({r.x - 2, r.y + 4, r.w + 4, r.h + 10}, radius + 4, Paint::solid(0, 0.10)),
        roundRectPath({r.x, r.y + 3, r.w, r.h + 3}, radius, Paint::solid(0, 0.14)),
        roundRectPath(r, radius, Paint::solid(kCard), Paint::solid(kCardEdge), 2),
    });
}

TextStyle styleOf(double size, uint32_t rgb, bool bold, double width) {
    TextStyle s;
    s.size = size;
    s.rgb = rgb;
    s.bold = bold;
    s.align = TextStyle::Center;
    s.width = width;
    return s;
}

std::shared_ptr<Text> label(const std::string& text, const TextStyle& style, double x, double y) {
    auto t = std::make_shared<Text>();
    t->style = style;
    t->setText(text);
    t->setPos(x, y);
    return t;
}

double lineHeight(const TextStyle& s) {
    return s.size * s.lineHeight;
}

double measure(const std::string& text, const TextStyle& style) {
    Text probe;
    probe.style = style;
    probe.style.width = 0;
    probe.setText(text);
    return probe.contentBounds().w;
}

std::vector<std::string> wrap(const std::string& text, const TextStyle& style, double maxWidth,
                              size_t maxLines) {
    auto fits = [&](const std::string& s) { return measure(s, style) <= maxWidth; };
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = std::move(joined);
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            while (!fits(line)) { // cut the word where it overflows
                size_t cut = line.size();
                while (cut > 0 && !fits(line.substr(0, cut)))
                    cut = prevChar(line, cut);
                if (cut == 0) cut = nextChar(line, 0); // not even one fits: take one anyway
                lines.push_back(line.substr(0, cut));
                line.erase(0, cut);
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        while (!last.empty() && !fits(last + "\u2026"))
            last.erase(prevChar(last, last.size()));
        last += "\u2026";
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

void putOnStage(Stage& stage, std::shared_ptr<Container>& current,
                std::shared_ptr<Container> fresh) {
    int index = current ? stage.childIndex(current.get()) : -1;
    if (index >= 0) {
        current->removeFromParent();
        stage.addChildAt(fresh, static_cast<size_t>(index));
    } else {
        stage.addChild(fresh);
    }
    current = std::move(fresh);
}

StageWatch::StageWatch(Stage& stage) : stage_(stage) {
    weak_ = stage.weak_from_this();
    shared_ = !weak_.expired();
}

} // namespace eng::panel
