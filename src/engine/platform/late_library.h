// A shared library that one service needs and the first screen does not: opened by its SONAME
// when the service is first used, its functions resolved once into a table, and kept open for
// the rest of the run. A library that is missing, or lacks one of the functions, gives one line
// saying so, and the service fails as it fails without its device or network; nothing else of
// the game waits for it or needs it.
//
// The web build links every library into the module: its tables hold the functions themselves.
//
// A service lists its functions once, as X(member, symbol) pairs:
//   #define MIXER_FUNCTIONS(X) X(PlayMusic, Mix_PlayMusic) X(HaltMusic, Mix_HaltMusic)
//   struct Mixer { MIXER_FUNCTIONS(ESCAPE_ROOM_LATE_MEMBER) };
//   const Mixer* mixer(std::string* why) {
//       static const LateTable<Mixer> table(kMixerSoname, [](LateLibrary& lib, Mixer& fns) {
//           MIXER_FUNCTIONS(ESCAPE_ROOM_LATE_RESOLVE)
//       });
//       return table.get(why);
//   }
// Members are named without the library's prefix: some of its calls are macros of the same name.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace eng {

class LateLibrary {
  public:
    // Opens `soname` (a path when it holds a '/'). Nothing is opened in the web build.
    explicit LateLibrary(const std::string& soname);
    ~LateLibrary();
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // The function `name`, or nullptr (and the first missing one is remembered).
    void* symbol(const char* name);
    template <class F> void resolve(const char* name, F* out) {
        *out = reinterpret_cast<F>(symbol(name));
    }

    // "" while the library and every function asked for are there; otherwise one line: the
    // library's name and what is wrong.
    const std::string& problem() const { return problem_; }
    // Keeps the library open for the rest of the run, as its functions' table outlives this.
    void keep() { kept_ = true; }

  private:
    std::string soname_, problem_;
    [[maybe_unused]] void* handle_ = nullptr; // none in the web build
    bool kept_ = false;
};

// A library's table of functions, opened and resolved on the first get() (from any thread,
// once) and kept from then on.
template <class Table> class LateTable {
  public:
    LateTable(std::string soname, std::function<void(LateLibrary&, Table&)> fill)
        : soname_(std::move(soname)), fill_(std::move(fill)) {}

    // The table, or nullptr with the one-line reason in *why.
    const Table* get(std::string* why) const {
        std::call_once(once_, [this] {
            LateLibrary lib(soname_);
            if (lib.problem().empty()) fill_(lib, table_);
            problem_ = lib.problem();
            if (problem_.empty()) lib.keep();
        });
        if (problem_.empty()) return &table_;
        if (why) *why = problem_;
        return nullptr;
    }

  private:
    std::string soname_;
    std::function<void(LateLibrary&, Table&)> fill_;
    mutable std::once_flag once_;
    mutable Table table_{};
    mutable std::string problem_;
};

} // namespace eng

#define ESCAPE_ROOM_LATE_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
#ifdef __EMSCRIPTEN__
#define ESCAPE_ROOM_LATE_RESOLVE(member, symbol)                                                   \
    (void)lib;                                                                                     \
    fns.member = &::symbol;
#else
#define ESCAPE_ROOM_LATE_RESOLVE(member, symbol) lib.resolve(#symbol, &fns.member);
#endif
