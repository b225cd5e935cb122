// The room's timelines are written by tools/make_room.py: the committed files must be what
// it writes, so that an edit to one and not the other is caught.
#include "run.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(Library, RoomTimelinesAreWhatTheirToolWrites) {
    std::string cmd = std::string("python3 ") + SOURCE_DIR + "/tools/make_room.py --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}
