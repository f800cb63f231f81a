// Lines captured on one thread and written on another keep what they mean:
// a line to be said once is said once in the log it finally reaches, not
// judged by the log of the thread that captured it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace kel::log {
namespace {

size_t count(const std::string& line) { return std::count(lines().begin(), lines().end(), line); }

TEST(Log, ASayOnceLineCapturedElsewhereIsJudgedByTheLogItReaches) {
    setEcho(false);
    clear();
    error("picture unreadable: Images/a.png (cut short)");
    std::vector<Line> said;
    std::thread([&] {
        Capture capture(said);
        writeUnsaid({{Line::Error, "picture unreadable: Images/a.png (cut short)"},
                     {Line::Error, "picture unreadable: Images/b.png (cut short)"}});
        error("screenshot failed: /tmp/x.png (disk full)");
    }).join();
    ASSERT_EQ(said.size(), 3u) << "captured, not judged where captured";
    EXPECT_TRUE(said[0].once);
    EXPECT_FALSE(said[2].once);
    // Captured again on the way (another capture in between), marks and all.
    std::vector<Line> passed;
    {
        Capture again(passed);
        write(said);
    }
    write(passed);
    write(passed);
    EXPECT_EQ(count("picture unreadable: Images/a.png (cut short)"), 1u);
    EXPECT_EQ(count("picture unreadable: Images/b.png (cut short)"), 1u);
    EXPECT_EQ(count("screenshot failed: /tmp/x.png (disk full)"), 2u)
        << "an ordinary line is written each time";
    clear();
    setEcho(true);
}

}  // namespace
}  // namespace kel::log
