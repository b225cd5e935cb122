// The display tree: objects with names, transforms, visibility, alpha and glow; containers;
// vector shapes, text and bitmaps; and the handlers that input dispatches to.
#pragma once

#include "engine/core/geom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Container;
class Stage;
class DisplayObject;

// Pointers are told apart by an id: the mouse is pointer 0, each finger on a touch screen a
// pointer of its own (1 and up, while it is down).
constexpr int kMousePointer = 0;

struct Event {
    std::string type;
    DisplayObject* target = nullptr;
    DisplayObject* currentTarget = nullptr;
    Point stage;                 // pointer position in stage pixels
    int key = 0;                 // key events
    int wheel = 0;               // wheel events: notches turned, positive towards the user
    int pointer = kMousePointer; // pointer events: which pointer (stage events: the primary)
    bool consumed = false;
};
using Handler = std::function<void(Event&)>;

struct Glow {
    uint32_t color = 0xFFFFFF;
    double alpha = 1, blurX = 7, blurY = 7, strength = 5;
};

// Every change to anything drawn bumps this count; the renderer draws only when it moved.
uint64_t displayChanges();
void markDisplayChanged();

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    virtual ~DisplayObject();
    // Pointer-move handlers wired on objects other than the stage: while there are none, a
    // move needs no hit test to find whom it bubbles through.
    static int moveListeners() { return moveListeners_; }

    std::string name;      // instance name
    std::string className; // authored class (library symbol) the object was built from

    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    double rotation() const { return rot_; }
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v) { set(x_, v); }
    void setY(double v) { set(y_, v); }
    void setPos(double px, double py) { setX(px), setY(py); }
    void setScaleX(double v) { set(sx_, v); }
    void setScaleY(double v) { set(sy_, v); }
    void setRotation(double v) { set(rot_, v); }
    void setAlpha(double v) { set(alpha_, v); }
    void setVisible(bool v);

    const std::optional<Glow>& glow() const { return glow_; }
    void setGlow(std::optional<Glow> g);
    // A rectangle in the parent's space outside which nothing of the object is drawn or hit
    // (a window onto a row that scrolls).
    const std::optional<Rect>& clipRect() const { return clip_; }
    void setClipRect(std::optional<Rect> r);
    const ColorTransform& colorTransform() const { return ct_; }
    void setColorTransform(const ColorTransform& c);

    // Width and height are the bounds in the parent's space; setting one changes the scale
    // in that axis relative to the authored size.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    Matrix matrix() const { return Matrix::compose(x_, y_, sx_, sy_, rot_); }
    Matrix concatenatedMatrix() const;                // own space to stage space
    Rect localBounds() const;                         // own space, drawn content only
    Rect getBounds(const DisplayObject* space) const; // nullptr: stage space
    Rect visibleStageBounds() const; // stage space, counting only visible descendants
    Point localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
    Point globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

    Container* parent() const { return parent_; }
    Stage* stage() const; // the stage this object is on, or nullptr when detached
    bool onStage() const { return stage() != nullptr; }
    bool visibleOnStage() const; // on the stage and every ancestor visible
    void removeFromParent();

    // Input: false makes the object transparent to hit testing (its children may still be hit).
    bool mouseEnabled = true;

    // Idempotent wiring: a handler is known by its id; wiring the same id twice keeps one.
    void on(const std::string& type, const std::string& id, Handler h);
    void off(const std::string& type, const std::string& id);
    bool wired(const std::string& type, const std::string& id) const;
    bool hasHandlers(const std::string& type) const;
    void dispatch(Event& e); // runs this object's handlers of e.type, in wiring order

    // Content in own space, for bounds and exact hit tests. Containers use children.
    virtual Rect contentBounds() const { return Rect::null(); }
    virtual bool hitContent(Point) const { return false; }
    virtual Container* asContainer() { return nullptr; }
    const Container* asContainer() const { return const_cast<DisplayObject*>(this)->asContainer(); }

  protected:
    void set(double& field, double v) {
        if (field != v) {
            field = v;
            markDisplayChanged();
        }
    }

  private:
    friend class Container;
    Container* parent_ = nullptr;
    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
    bool visible_ = true;
    std::optional<Glow> glow_;
    std::optional<Rect> clip_;
    ColorTransform ct_;
    struct Wire {
        std::string type, id;
        std::shared_ptr<Handler> fn;
        bool countedMove = false; // counted in moveListeners_
    };
    std::vector<Wire> wires_;
    static inline int moveListeners_ = 0;
    bool countsMoves(const std::string& type) const;
};

using ObjPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
  public:
    // A container whose children are not hit on their own takes touches as one piece.
    bool mouseChildren = true;

    const std::vector<ObjPtr>& children() const { return children_; }
    size_t numChildren() const { return children_.size(); }
    void addChild(ObjPtr child);
    void addChildAt(ObjPtr child, size_t index);
    void removeChild(DisplayObject* child);
    void setChildIndex(DisplayObject* child, size_t index);
    int childIndex(const DisplayObject* child) const;
    DisplayObject* getChildByName(const std::string& n) const;
    template <class T> T* child(const std::string& n) const {
        return dynamic_cast<T*>(getChildByName(n));
    }

    Rect contentBounds() const override;
    Container* asContainer() override { return this; }

  protected:
    // Called when a child has been added, after it is in place.
    virtual void childAdded(DisplayObject*) {}
    std::vector<ObjPtr> children_;
};

// Vector art: paths with solid or gradient fills and strokes; also drawn into by code.
struct PathCmd {
    enum Op { Move, Line, Cubic, Close } op;
    Point p[3];
};
struct GradientStop {
    double offset;
    uint32_t rgb;
    double alpha;
};
struct Paint {
    enum Kind { None, Solid, Linear, Radial } kind = None;
    uint32_t rgb = 0;
    double alpha = 1;
    std::vector<GradientStop> stops; // gradients
    Point p0, p1;                    // linear: from p0 to p1; radial: centre p0, p1.x radius

    static Paint solid(uint32_t rgb, double alpha = 1) {
        Paint p;
        p.kind = Solid;
        p.rgb = rgb;
        p.alpha = alpha;
        return p;
    }
};
struct Path {
    std::vector<PathCmd> cmds;
    Paint fill;
    Paint stroke;
    double strokeWidth = 1;
    bool evenOdd = false;
};
Rect pathBounds(const Path& p);

// A number no shape or text has had before: what their content versions are drawn from, so
// that a fresh object at the address of a discarded one never passes for it.
uint64_t freshContentVersion();

class Shape : public DisplayObject {
  public:
    // Paths given anew (assigned) are noticed on their own; paths changed in place must be
    // followed by changed(), as the pen below does.
    std::vector<Path> paths;
    // Runtime drawing, in the style of a pen: lineStyle then moveTo/lineTo.
    void clear();
    void lineStyle(double width, uint32_t rgb, double alpha = 1);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void changed() {
        version_ = freshContentVersion();
        markDisplayChanged();
    }
    uint64_t version() const { return version_; } // moves at every changed()

    Rect contentBounds() const override;
    bool hitContent(Point p) const override;

  private:
    uint64_t version_ = freshContentVersion();
    Paint pen_;
    double penWidth_ = 1;
};

struct TextStyle {
    double size = 16;
    uint32_t rgb = 0;
    bool bold = false;
    enum Align { Left, Center, Right } align = Left;
    double width = 0; // box width for alignment; 0: as wide as the text
    double lineHeight = 1.2;
};

class Text : public DisplayObject {
  public:
    TextStyle style;
    const std::string& text() const { return text_; }
    void setText(const std::string& t) {
        if (t != text_) {
            text_ = t;
            version_ = freshContentVersion();
            markDisplayChanged();
        }
    }
    uint64_t version() const { return version_; } // moves at every change of the text
    Rect contentBounds() const override;
    bool hitContent(Point p) const override { return contentBounds().contains(p); }

  private:
    std::string text_;
    uint64_t version_ = freshContentVersion();
};

// A raster image (an icon from the network); pixels are premultiplied ARGB32.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
class Bitmap : public DisplayObject {
  public:
    std::shared_ptr<const Image> image;
    Rect contentBounds() const override;
    bool hitContent(Point p) const override { return contentBounds().contains(p); }
};

} // namespace eng
