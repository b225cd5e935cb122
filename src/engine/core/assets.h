// The asset library: symbol definitions loaded from assets/library/*.json, sound files by
// sound id, and the registry that gives authored classes their behaviour.
#pragma once

#include "engine/core/clip.h"
#include "engine/core/display.h"
#include "engine/core/library_outline.h"
#include "engine/core/safe_io.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// How a span places its child on a keyframe; between keyframes of a tweened span the values
// are interpolated linearly.
struct Placement {
    int frame = 1;
    double x = 0, y = 0, sx = 1, sy = 1, rot = 0, alpha = 1;
    bool visible = true;
};

struct Span {
    int from = 1, to = 1;
    std::string instance; // instance name, may be empty
    std::string symbol;   // library symbol placed here
    std::vector<Placement> keys;
    bool tween = false;
    Placement at(int frame) const;
};

struct Layer {
    std::vector<Span> spans;
};

struct SymbolDef {
    enum Kind { ClipKind, ShapeKind, TextKind } kind = ClipKind;
    std::string name;
    int frames = 1;
    std::map<std::string, int> labels;
    std::vector<Layer> layers; // bottom first
    bool mouseChildren = true;
    bool mouseEnabled = true;
    bool autoplay = true;    // false: the clip rests on its first frame until told to play
    std::vector<Path> paths; // shapes
    TextStyle textStyle;     // text fields
    std::string text;
    const class Library* lib = nullptr; // the library that holds this definition
};

struct FieldContext;

struct LibraryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Library {
  public:
    // Loads every *.json file of `dir`/library and the sounds they list. Throws LibraryError
    // naming the file and the problem: unreadable, malformed, or a symbol that is referenced
    // but defined nowhere. A file that only defines symbols is read now but parsed when one
    // of its symbols is first needed, so that start-up pays only for what it shows.
    static std::shared_ptr<Library> load(const std::string& dir);
    // Parses every file still waiting (for checks and tools that need all of it at once).
    void loadAll() const;
    // Parses one JSON document (for tests and tools); `file` names it in errors.
    void addDocument(const std::string& text, const std::string& file);
    void validate() const; // throws LibraryError for dangling references

    const SymbolDef* find(const std::string& name) const; // parses its file if need be
    ObjPtr build(const std::string& symbol) const;        // throws LibraryError when undefined
    // Builds a span's child with its instance name and its placement at `frame`.
    ObjPtr build(const Span& span, int frame) const;
    std::shared_ptr<Clip> buildClip(const std::string& symbol) const;
    const std::map<std::string, SymbolDef, std::less<>>& symbols() const {
        loadAll();
        return symbols_;
    }
    // Sound id -> its file as the library names it, inside the asset folder (`folder()`); the
    // sounds are read only from inside it (safe_io's readFileInside).
    const std::map<std::string, std::string>& sounds() const { return sounds_; }
    // The asset folder the library was loaded from ("" for documents added by hand: the
    // working folder).
    const std::string& folder() const { return dir_; }
    const std::string& root() const { return root_; } // symbol of the root clip
    // A mark of the library's files as they were read (their names and bytes, library_mark's
    // markOf in hex): another mark is other art. Empty for documents added by hand.
    const std::string& contentMark() const { return mark_; }

  private:
    // A file read but not parsed yet: the symbols it defines and what they place, from its
    // own text (kept until it is parsed; the outline views into it) or from the library's
    // index (viewing into the index's text). A file the index outlines is held open instead
    // of kept (up to limits::kHeldFiles of them) and read through the open file when it is
    // parsed, so a file renamed over it or its name removed since the load does not change
    // the game; what it reads is outlined then to check the index.
    struct Waiting {
        std::string file;
        std::unique_ptr<const std::string> text; // null when it is held open
        OpenFile open;                           // open while it waits without its text
        size_t size = 0;                         // its bytes at the load
        FileOutline outline;
        bool parsed = false;
        bool fromIndex = false; // the outline came from the index: checked when parsed
    };
    void parseWaiting(size_t i) const;
    void parseFile(std::string_view text, FieldContext& c); // as addDocument
    void parseDocument(std::string_view text, FieldContext& c);
    std::string fileOf(const std::string& symbol) const; // the file that defines it
    mutable int building_ = 0; // symbols being built inside one another now
    std::string indexText_;    // the library's index as read (its entries view into it)
    mutable std::vector<Waiting> waiting_;
    // name -> index in waiting_; the names view into the waiting files' outlines
    mutable std::unordered_map<std::string_view, size_t> waitingSymbols_;
    std::map<std::string, SymbolDef, std::less<>> symbols_;
    std::map<std::string, std::string> sounds_;
    std::map<std::string, std::string> definedIn_;
    std::string root_;
    std::string dir_;
    std::string mark_;
};

// Behaviour by authored class name: the library builds a registered class's C++ type.
using ClipFactory = std::function<std::shared_ptr<Clip>()>;
void registerClass(const std::string& className, ClipFactory make);
template <class T> void registerClass(const std::string& className) {
    registerClass(className, [] { return std::make_shared<T>(); });
}

} // namespace eng
