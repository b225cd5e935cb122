// The libraries opened on first use: what the loader says when one is missing, broken or
// lacks a function the game calls (one line naming it), and a table resolved only once however
// many threads ask for it at the same time.
#include "engine/platform/late_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks two ways of opening a shared library late. One parameterised test looks up a row's
// functions through LateLibrary and then reads problem(), which must be empty or hold the expected
// text on a single line. The LateTable tests share the Libc table: eight threads must get one
// filled table, and a library that cannot load must give null without running the fill function.
struct LoadCase {
    const char* name;
    std::string soname;
    std::vector<const char*> functions;
    std::string problem; // "" when everything is there; otherwise a part of the one line
};

class LateLibraryLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LateLibraryLoad, SaysWhatIsMissingOnOneLine) {
    const LoadCase& c = GetParam();
    eng::LateLibrary lib(c.soname);
    std::vector<void*> found;
    // All lookups come before problem() is read, because a lacking function only shows once it has
    // been asked for.
    for (const char* f : c.functions)
        found.push_back(lib.symbol(f));
    if (c.problem.empty()) {
        EXPECT_EQ(lib.problem(), "");
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NE(found[i], nullptr) << c.functions[i];
        return;
    }
    EXPECT_NE(lib.problem().find(c.problem), std::string::npos) << lib.problem();
    EXPECT_EQ(lib.problem().find('\n'), std::string::npos) << lib.problem();
}

// In LacksAFunction the absent name stands between two present ones, so the later successful
// strcmp lookup must not wipe out the problem already noted.
INSTANTIATE_TEST_SUITE_P(
    Libraries, LateLibraryLoad,
    ::testing::Values(
        LoadCase{"NoSuchFile",
                 "libescape-room-none.so.9",
                 {"curl_easy_init"},
                 "cannot load libescape-room-none.so.9 ("},
        LoadCase{"NotALibrary",
                 SOURCE_DIR "/README.md",
                 {"curl_easy_init"},
                 "cannot load " SOURCE_DIR "/README.md ("},
        LoadCase{"AFolder", SOURCE_DIR "/", {"curl_easy_init"}, "cannot load " SOURCE_DIR "/ ("},
        LoadCase{"LacksAFunction",
                 "libc.so.6",
                 {"strlen", "escape_room_no_such_function", "strcmp"},
                 "libc.so.6 has no escape_room_no_such_function"},
        LoadCase{"HasThemAll", "libc.so.6", {"strlen", "strcmp"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One list feeds both the members of Libc and the fill function below, so a function added here is
// declared and resolved together.
#define LIBC_FUNCTIONS(X) X(length, strlen) X(compare, strcmp)
struct Libc {
    LIBC_FUNCTIONS(ESCAPE_ROOM_LATE_MEMBER)
};

TEST(LateTable, ResolvedOnceForEveryThreadAndCallable) {
    std::atomic<int> fills{0};
    const eng::LateTable<Libc> table("libc.so.6", [&](eng::LateLibrary& lib, Libc& fns) {
        ++fills;
        LIBC_FUNCTIONS(ESCAPE_ROOM_LATE_RESOLVE)
    });
    // Sized before the threads start: each thread writes through a reference to its own slot,
    // which growth of the vector would invalidate. The slots are read only after every join.
    std::vector<const Libc*> got(8);
    std::vector<std::thread> threads;
    for (auto& g : got)
        threads.emplace_back([&table, &g] { g = table.get(nullptr); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(fills.load(), 1);
    // Stops the test here on null, since the calls below go through this pointer.
    ASSERT_NE(got[0], nullptr);
    for (const Libc* g : got)
        EXPECT_EQ(g, got[0]);
    EXPECT_EQ(got[0]->length("door"), 4u);
    EXPECT_LT(got[0]->compare("a", "b"), 0);
}

TEST(LateTable, AMissingLibraryGivesNoTableAndTheSameReasonEachTime) {
    int fills = 0;
    const eng::LateTable<Libc> table("libescape-room-none.so.9",
                                     [&](eng::LateLibrary&, Libc&) { ++fills; });
    // The second round shows that the reason is still given when the failure is already known.
    for (int i = 0; i < 2; ++i) {
        std::string why;
        EXPECT_EQ(table.get(&why), nullptr);
        EXPECT_NE(why.find("cannot load libescape-room-none.so.9"), std::string::npos) << why;
    }
    EXPECT_EQ(fills, 0) << "nothing is resolved from a library that did not load";
}

} // namespace
