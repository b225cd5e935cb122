#include "engine/platform/panel_kit.h"

#include "engine/core/stage.h"
#include "engine/core/svgpath.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace eng::panel {

namespace {

// A UTF-8 character is at most four bytes: stray continuation bytes beyond that count as
// characters of their own, so no step below runs far.
bool continues(std::string_view s, size_t i) {
    return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Index just past the UTF-8 character at `i`.
size_t nextChar(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    size_t end = std::min(s.size(), i + 4);
    ++i;
    while (i < end && continues(s, i))
        ++i;
    return i;
}

// Start of the UTF-8 character that holds byte `i` (or the end, from the end on).
size_t charStart(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    size_t stop = i >= 3 ? i - 3 : 0;
    while (i > stop && continues(s, i))
        --i;
    return i;
}

} // namespace

Path filled(std::vector<PathCmd> cmds, Paint fill) {
    Path p;
    p.cmds = std::move(cmds);
    p.fill = std::move(fill);
    return p;
}

Path filledRect(Rect r, Paint fill) {
    return filled(rectPath(r.x, r.y, r.w, r.h), std::move(fill));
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

namespace {

// No line holds more than this many bytes, however narrow its characters: a run of
// zero-width or unmeasurable characters is still cut into lines of bounded size.
constexpr size_t kMaxLineBytes = 4096;

struct Fit {
    size_t bytes = 0; // a whole number of characters
    double width = 0;
};

// The longest start of `s` that is at most `room` wide. The prefix doubles until it no longer
// fits, then a binary search finds the cut, so the cost is a few measurements of text no
// longer than twice the cut, however long `s` is.
Fit longestFit(std::string_view s, const TextStyle& style, double room) {
    s = s.substr(0, charStart(s, std::min(s.size(), kMaxLineBytes)));
    Fit fit;
    if (s.empty() || !(room >= 0)) return fit;
    auto widthOf = [&](size_t n) { return measure(std::string(s.substr(0, n)), style); };
    size_t over = 0; // the shortest prefix known not to fit
    for (size_t n = nextChar(s, 0);; n = std::max(charStart(s, 2 * n), nextChar(s, n))) {
        double w = widthOf(n);
        if (!(w <= room)) {
            over = n;
            break;
        }
        fit = {n, w};
        if (n == s.size()) return fit;
    }
    for (;;) {
        size_t mid = charStart(s, fit.bytes + (over - fit.bytes) / 2);
        if (mid <= fit.bytes) mid = nextChar(s, fit.bytes);
        if (mid >= over) return fit;
        double w = widthOf(mid);
        if (w <= room)
            fit = {mid, w};
        else
            over = mid;
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Each word is measured once, against the room left on its line; a word longer than a line
// is cut by longestFit. Lines stop as soon as one more than `maxLines` is known, so the cost
// follows what is shown, not the length of the text.
std::vector<std::string> wrap(const std::string& text, const TextStyle& style, double maxWidth,
                              size_t maxLines) {
    std::vector<std::string> lines;
    if (maxLines == 0) return lines;
    const double space = measure(" ", style);
    auto full = [&] { return lines.size() > maxLines; };
    std::string_view rest = text;
    while (!rest.empty() && !full()) {
        size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view paragraph = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        std::string line;
        double lineWidth = 0;
        while (!full()) {
            while (!paragraph.empty() && isSpace(paragraph.front()))
                paragraph.remove_prefix(1);
            if (paragraph.empty()) break;
            size_t n = 0;
            while (n < paragraph.size() && !isSpace(paragraph[n]))
                ++n;
            std::string_view word = paragraph.substr(0, n);
            paragraph.remove_prefix(n);
            if (!line.empty()) {
                Fit fit = line.size() + 1 + word.size() <= kMaxLineBytes
                              ? longestFit(word, style, maxWidth - lineWidth - space)
                              : Fit{};
                if (fit.bytes == word.size()) {
                    line += ' ';
                    line += word;
                    lineWidth += space + fit.width;
                    continue;
                }
                lines.push_back(std::exchange(line, {}));
                lineWidth = 0;
                if (full()) break;
            }
            // The word starts its line; cut it where it overflows.
            while (!full()) {
                Fit fit = longestFit(word, style, maxWidth);
                if (fit.bytes == word.size()) {
                    line = word;
                    lineWidth = fit.width;
                    break;
                }
                size_t cut = fit.bytes > 0 ? fit.bytes : nextChar(word, 0);
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
        }
        if (!line.empty() && !full()) lines.push_back(std::move(line));
    }
    if (full()) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        Fit keep = longestFit(last, style, maxWidth - measure("\u2026", style));
        last.resize(keep.bytes);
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
