// Smoke tests run against every built program (x86-64, popcnt, i386).
#include <gtest/gtest.h>

#include "tests/integration/child_process.h"

TEST(Smoke, ProgramStartsAndEndsOnQuit) {
    ChildProcess engine({enginePath()});
    engine.send("quit");
    engine.closeInput();
    EXPECT_EQ(engine.waitExit(10000), 1);
}
