// Pictures and sounds are judged by their headers and endings before any
// decoder sees them: cut short or declaring an absurd size, they are refused
// with a reason; everything the game ships passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/MediaCheck.h"

namespace kel::media {
namespace {

namespace fs = std::filesystem;

// 20 * 1048576 = 20971520. A picture of 8000 by 8000 has 64000000 pixels and so exceeds it, though
// each side is within the 8192 px limit.
constexpr size_t kBudget = size_t(20) << 20;

// PNG stores its numbers with the high byte first: 13 becomes 00 00 00 0D. The braces build the
// string from four separate chars, so zero bytes are kept; a C string would end at the first one.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// RIFF files put the low byte first, so 16 becomes 10 00 00 00.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The chunks a PNG decoder needs to size a picture, without any pixels.
std::string png(uint32_t w, uint32_t h, bool ended = true) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The 13 bytes are width, height and five more. Those five need an explicit length because
    // they end in zeros, which would otherwise cut the string. The closing zero fills the place of
    // the checksum, so the good cases pass only as long as checksums are not compared.
    b += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    b += be32(0) + "IDAT" + be32(0);
    // Leaving out the closing chunk is what makes the "cut short" case.
    if (ended) b += be32(0) + "IEND" + "\xAE\x42\x60\x82";
    return b;
}

// The size the data chunk declares and the bytes that really follow are given apart, so that
// wav(100, 50) claims 100 bytes and holds 50.
std::string wav(uint32_t dataBytes, size_t actualBytes, bool withFormat = true) {
    std::string fmt = "fmt " + le32(16) + std::string(16, '\1');
    std::string data = "data" + le32(dataBytes) + std::string(actualBytes, '\0');
    std::string body = "WAVE" + (withFormat ? fmt : std::string()) + data;
    // The outer size is taken from the real body: for wav(100, 50) it is 4 + 24 + 8 + 50 = 86.
    // Only the data chunk's own length is wrong in that case.
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

TEST(MediaCheck, PicturesAreJudgedByWhatTheyDeclare) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* problem;  // "" when the picture may be decoded; else part of the reason
        int w = 0, h = 0;
    };
    // Lengths are converted at 96 px to the inch: 72pt is one inch and gives 96, and 300cm is
    // about 11339 px, past the limit. A fractional 64.5 becomes 65. The width 0xffffffff guards
    // against a signed reading, where it would be -1 and slip under the limit.
    const Case cases[] = {
        {"a plain SVG", "a.svg", R"(<svg width="720" height="800" viewBox="0 0 720 800"><rect/></svg>)", "",
         720, 800},
        {"an SVG sized by its viewBox", "a.svg", R"(<svg viewBox="0,0 64.5 32"></svg>)", "", 65, 32},
        {"physical units", "a.svg", R"(<svg width="1in" height="72pt"></svg>)", "", 96, 96},
        {"a percentage falls back to the viewBox", "a.svg",
         R"(<svg width="100%" height="50%" viewBox="0 0 10 20"></svg>)", "", 10, 20},
        {"stroke-width is not width", "a.svg", R"(<svg stroke-width="90000" viewBox="0 0 5 6"></svg>)", "", 5,
         6},
        {"comments after the end", "a.svg",
         "<?xml version=\"1.0\"?>\n<svg width='4' height='4'></svg>\n<!-- x -->\n", "", 4, 4},
        {"an absurd SVG", "a.svg", R"(<svg width="60000" height="60000"></svg>)", "over the 8192 px limit"},
        {"an absurd viewBox", "a.svg", R"(<svg viewBox="0 0 60000 10"></svg>)", "over the 8192 px limit"},
        {"absurd in centimetres", "a.svg", R"(<svg width="300cm" height="10"></svg>)",
         "over the 8192 px limit"},
        {"over the budget", "a.svg", R"(<svg width="8000" height="8000"></svg>)", "over the picture budget"},
        {"an SVG cut in half", "a.svg", R"(<svg width="10" height="10"><rect x="1" y=)", "cut short"},
        {"an SVG cut inside its tag", "a.svg", R"(<svg width="10" hei)", "cut short"},
        {"something after the end", "a.svg", R"(<svg width="1" height="1"></svg><svg)", "cut short"},
        {"no size at all", "a.svg", R"(<svg><rect/></svg>)", "no width and height"},
        {"an empty size", "a.svg", R"(<svg width="0" height="3"></svg>)", "is empty"},
        {"no svg element", "a.svg", "<svgx></svgx>", "no <svg> element"},
        {"a plain PNG", "a.png", png(720, 1152), "", 720, 1152},
        {"a PNG cut short", "a.png", png(20, 20, false), "cut short"},
        {"an absurd PNG", "a.png", png(60000, 60000), "over the 8192 px limit"},
        {"a PNG as wide as its header allows", "a.png", png(0xffffffff, 1), "over the 8192 px limit"},
        {"not a PNG", "a.png", "GIF89a....................................", "not a PNG"},
        {"a PNG without its header", "a.png", "\x89PNG\r\n\x1a\n", "no PNG header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No picture has a size of -1, so a passing case also proves that both outputs were
        // written.
        int w = -1, h = -1;
        const std::string problem = pictureProblem(c.file, c.bytes, kBudget, &w, &h);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            // Only part of the reason is compared, so a message may carry more detail, such as the
            // measured size.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST(MediaCheck, SoundsMustBeWholeWaveFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    // In the "no data" row the outer size is right, 4 + 8 + 16 = 28, so the missing chunk is the
    // only thing to object to. The empty row makes sure that the header is not read past the end
    // of the input.
    const Case cases[] = {
        {"a whole sound", wav(100, 100), ""},
        {"cut in half", wav(100, 50), "cut short"},
        {"no format", wav(4, 4, false), "no format chunk"},
        {"no data", "RIFF" + le32(28) + "WAVEfmt " + le32(16) + std::string(16, '\1'), "no data chunk"},
        {"not a wave", "OggS and then some more bytes", "not a RIFF WAVE"},
        {"nothing", "", "not a RIFF WAVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = soundProblem(c.bytes);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// Binary mode keeps line ends from being translated, which would change the bytes on Windows. A
// file that cannot be opened reads as empty, and an empty sound is refused.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check must never refuse the game's own data.
TEST(MediaCheck, EveryPictureAndSoundOfTheGamePasses) {
    // Without this count, folders holding no pictures or sounds would pass with nothing checked. A
    // missing folder already fails the test, since directory_iterator throws.
    int seen = 0;
    for (const char* folder : {"Images", "Sounds"}) {
        const fs::path dir = fs::path(KEL_BUILD_DIR) / "assets" / folder;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            SCOPED_TRACE(name);
            const std::string bytes = readAll(e.path());
            if (name.ends_with(".wav")) {
                EXPECT_EQ(soundProblem(bytes), "");
                ++seen;
            } else if (name.ends_with(".svg") || name.ends_with(".png")) {
                EXPECT_EQ(pictureProblem(name, bytes, kBudget), "");
                ++seen;
            }
        }
    }
    EXPECT_GT(seen, 0) << "no assets found under " << KEL_BUILD_DIR;
}

}  // namespace
}  // namespace kel::media
