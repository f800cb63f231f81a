// The data folder holds what the game wrote, but anybody can put something
// else under its names: a link to a file elsewhere, a pipe, a huge file.
// Writing never goes through such a thing, and reading checks it first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"

namespace kel::files {
namespace {
namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "kel-files-XXXXXX").string();
        path = ::mkdtemp(t.data());
        fs::create_directory(path / "data");
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DataFolder, AWriteReplacesLinksInItsWayAndNeverWritesThroughThem) {
    for (const char* linked : {"escape_tarrowby.plist.part", "escape_tarrowby.plist"}) {
        SCOPED_TRACE(linked);
        TempDir dir;
        const fs::path outside = dir.path / "outside.txt";
        std::ofstream(outside) << "keep me";
        fs::create_symlink(outside, dir.path / "data" / linked);
        auto files = makeFolderFileSystem(dir.path.string(), (dir.path / "data").string());
        ASSERT_TRUE(files->writeData("escape_tarrowby.plist", "<plist/>"));
        EXPECT_EQ(readFile(outside), "keep me");
        const fs::path written = dir.path / "data" / "escape_tarrowby.plist";
        EXPECT_FALSE(fs::is_symlink(written));
        EXPECT_EQ(readFile(written), "<plist/>");
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "data" / "escape_tarrowby.plist.part")));
    }
}

TEST(DataFolder, ReadsCheckTheTypeAndSizeBeforeReading) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    std::ofstream(data / "plain.png") << "png";
    ASSERT_EQ(::mkfifo((data / "pipe.png").c_str(), 0600), 0);  // nobody ever writes it
    fs::create_directory(data / "folder.png");
    {
        // A file of 2 GiB that takes no room: sparse.
        const int fd = ::open((data / "huge.png").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(2) << 30), 0);
        ::close(fd);
    }
    auto files = makeFolderFileSystem(dir.path.string(), data.string());
    std::string out = "untouched";
    EXPECT_TRUE(files->readData("plain.png", out));
    EXPECT_EQ(out, "png");
    for (const char* name : {"pipe.png", "folder.png", "huge.png"}) {
        SCOPED_TRACE(name);
        out = "untouched";
        EXPECT_FALSE(files->readData(name, out));
        EXPECT_FALSE(files->readExternal((data / name).string(), out));
        EXPECT_EQ(out, "untouched");
    }
    bool said = false;
    for (auto& l : log::lines()) said = said || l.find("huge.png is 2147483648 bytes") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace kel::files
