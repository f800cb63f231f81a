// The desktop renderer, checked through what it writes: every case draws off
// screen, saves a screenshot and reads the pixels back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/FolderFileSystem.h"
#include "engine/Assets.h"
#include "engine/DrawList.h"
#include "engine/Log.h"
#include "engine/MediaCheck.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/Png.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlSession.h"
#include "platform/sdl/Workers.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

// 100 x 50: left half red, right half blue, so flips and tints are visible.
const char* kHalvesSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 50'>"
    "<rect x='0' y='0' width='50' height='50' fill='#ff0000'/>"
    "<rect x='50' y='0' width='50' height='50' fill='#0000ff'/></svg>";

const Color kBackground{0.1f, 0.1f, 0.2f, 1};  // 26, 26, 51

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    bool isBackground(int x, int y) const {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - 26) <= 2 && std::abs(p[1] - 26) <= 2 && std::abs(p[2] - 51) <= 2;
    }
    // Text is drawn in white: its ink is the bright pixels.
    bool isInk(int x, int y) const { return at(x, y)[0] > 128 && at(x, y)[2] > 128; }
};

// A pixel expected to show a colour, within rounding.
struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
};

template <size_t N>
void expectColours(const Frame& f, const Probe (&probes)[N]) {
    for (const Probe& pr : probes) {
        const uint8_t* px = f.at(pr.x, pr.y);
        EXPECT_NEAR(px[0], pr.r, 4) << pr.what;
        EXPECT_NEAR(px[1], pr.g, 4) << pr.what;
        EXPECT_NEAR(px[2], pr.b, 4) << pr.what;
    }
}

class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kel_sdl_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Images");
        std::ofstream(dir_ / "Images" / "halves.svg") << kHalvesSvg;
        std::ofstream(dir_ / "Images" / "broken.png") << "not a picture at all";
        files::useFolders(dir_.string());
        log::setEcho(false);
        log::clear();
    }
    void TearDown() override {
        log::setEcho(true);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Frame shoot(IRenderer& r) {
        std::string file = (dir_ / "shot.png").string();
        Frame f;
        EXPECT_TRUE(r.saveScreenshot(file));
        EXPECT_TRUE(readPicturePixels(file, f.w, f.h, f.rgba));
        return f;
    }

    size_t logCount(const std::string& line) {
        return std::count(log::lines().begin(), log::lines().end(), line);
    }

    fs::path dir_;
};

TEST_F(SdlPlatformTest, HeadlessFrameShowsPicturesShapesAndText) {
    PlatformParts p = makeHeadlessPlatform(720, 1152, "");
    ASSERT_TRUE(p.renderer && p.audio && p.events && p.clock);
    IRenderer& r = *p.renderer;

    float w = 0, h = 0;
    ASSERT_TRUE(r.imageSize("Images/halves", w, h));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);

    r.begin(kBackground);
    r.drawImage("Images/halves", {50, 50, 200, 100}, Color::white(), false, false);
    r.drawImage("Images/halves", {50, 200, 200, 100}, Color::white(), true, false);
    r.drawImage("Images/halves", {50, 350, 200, 100}, {1, 1, 1, 0.5f}, false, false);
    r.drawImage("Images/halves", {50, 500, 200, 100}, {0, 1, 1, 1}, false, false);
    r.fillRect({400, 50, 100, 100}, {0, 1, 0, 1});
    r.fillRect({400, 200, 100, 100}, {1, 1, 1, 0.5f});
    r.drawRing({600, 450}, 60, 10, {1, 1, 0, 1});
    r.drawText({"部屋を歩き回り、", 40, {0, 700, 720, 100}, Color::white(), TextAlign::Center, 1.2f});
    r.present();

    Frame f = shoot(r);
    ASSERT_EQ(f.w, 720);
    ASSERT_EQ(f.h, 1152);

    const Probe probes[] = {
        {"picture left", 100, 100, 255, 0, 0},       {"picture right", 200, 100, 0, 0, 255},
        {"flipped left", 100, 250, 0, 0, 255},       {"flipped right", 200, 250, 255, 0, 0},
        {"half-faded left", 100, 400, 140, 13, 25},  {"half-faded right", 200, 400, 13, 13, 153},
        {"tinted left", 100, 550, 0, 0, 0},          {"tinted right", 200, 550, 0, 0, 255},
        {"filled rect", 450, 100, 0, 255, 0},        {"half-clear rect", 450, 250, 140, 140, 153},
        {"ring band", 655, 450, 255, 255, 0},        {"ring hole", 600, 450, 26, 26, 51},
        {"untouched corner", 700, 1100, 26, 26, 51},
    };
    expectColours(f, probes);

    // The text: ink only inside its box, centred in it. The closing "、" inks
    // only its left part, so the line is placed by where its ink starts.
    int minX = f.w, maxX = -1, minY = f.h, maxY = -1;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (y > 650 && f.isInk(x, y)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_GE(minY, 700);
    EXPECT_LE(maxY, 800);
    EXPECT_NEAR(minX, (720 - 8 * 40) / 2, 6);
    EXPECT_NEAR((minY + maxY) / 2.0, 750, 12);
    EXPECT_GT(maxX - minX, 8 * 40 * 0.8) << "eight wide glyphs expected";
}

TEST_F(SdlPlatformTest, MissingOrBrokenPictureLogsOnceAndDrawsNothing) {
    PlatformParts p = makeHeadlessPlatform(200, 200, "");
    ASSERT_TRUE(p.renderer);
    for (const char* path : {"Images/nope", "Images/broken"}) {
        SCOPED_TRACE(path);
        float w = 7, h = 7;
        p.renderer->begin(kBackground);
        EXPECT_FALSE(p.renderer->imageSize(path, w, h));
        p.renderer->drawImage(path, {0, 0, 200, 200}, Color::white(), false, false);
        p.renderer->drawImage(path, {0, 0, 200, 200}, Color::white(), true, true);
        EXPECT_FALSE(p.renderer->imageSize(path, w, h));
        EXPECT_EQ(logCount(std::string("picture missing: ") + path), 1u);

        Frame f = shoot(*p.renderer);
        for (int y = 0; y < f.h; y += 10)
            for (int x = 0; x < f.w; x += 10) ASSERT_TRUE(f.isBackground(x, y)) << x << "," << y;
    }
}

TEST_F(SdlPlatformTest, PicturesBeyondTheBudgetAreLetGoLeastRecentlyUsedFirst) {
    // Three 100x100 pictures (40000 bytes each) against room for two.
    for (const char* n : {"a", "b", "c"})
        std::ofstream(dir_ / "Images" / (std::string(n) + ".svg"))
            << "<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\" "
               "xmlns=\"http://www.w3.org/2000/svg\">"
               "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#c04040\"/></svg>";
    PlatformParts p = makeHeadlessPlatform(200, 200, "");
    auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
    ASSERT_TRUE(r);
    r->setPictureBudget(80000);
    auto frame = [&](std::initializer_list<const char*> paths) {
        r->begin(kBackground);
        for (const char* path : paths) r->drawImage(path, {0, 0, 100, 100}, Color::white(), false, false);
        r->present();
    };
    frame({"Images/a"});
    frame({"Images/b"});
    frame({"Images/a"});  // a is now the more recent of the two
    frame({"Images/c"});
    EXPECT_LE(r->pictureBytes(), 80000u);
    EXPECT_TRUE(r->hasImage("Images/a"));
    EXPECT_FALSE(r->hasImage("Images/b")) << "the least recently used goes";
    EXPECT_TRUE(r->hasImage("Images/c"));

    // What one frame shows is never let go, even over the budget.
    frame({"Images/a", "Images/b", "Images/c"});
    EXPECT_TRUE(r->hasImage("Images/a") && r->hasImage("Images/b") && r->hasImage("Images/c"));
    Frame f = shoot(*r);
    EXPECT_FALSE(f.isBackground(50, 50)) << "a picture loaded again still draws";
}

// The frame's pictures made all at once beforehand, side by side, draw the
// very frame that making them one by one as drawn does: at any size, flipped
// either way, each rasterised once at the largest size it is shown.
TEST_F(SdlPlatformTest, PicturesMadeAtOnceDrawAsPicturesMadeOneByOne) {
    // A 100 x 100 page, transparent but for a 20 x 20 square at (10, 20): red
    // on its left half, blue on its right, so flips show.
    std::ofstream(dir_ / "Images" / "corner.svg")
        << "<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\" xmlns=\"http://www.w3.org/2000/svg\">"
           "<rect x=\"10\" y=\"20\" width=\"10\" height=\"20\" fill=\"#ff0000\"/>"
           "<rect x=\"20\" y=\"20\" width=\"10\" height=\"20\" fill=\"#0000ff\"/></svg>";
    struct Place {
        Rect dst;
        bool flipX, flipY;
    };
    const Place places[] = {
        {{0, 0, 100, 100}, false, false},
        {{100, 0, 100, 100}, true, false},
        {{0, 100, 100, 100}, false, true},
        {{100, 100, 200, 200}, true, true},  // twice the size
    };
    auto draw = [&](bool prepared, size_t& bytes) {
        PlatformParts p = makeHeadlessPlatform(300, 300, "");
        auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
        EXPECT_TRUE(r);
        if (!r) return Frame{};
        if (prepared) {
            const std::string corner = "Images/corner", halves = "Images/halves";
            std::vector<PictureUse> uses;
            for (const Place& pl : places) uses.push_back({&corner, pl.dst, Color::white()});
            uses.push_back({&halves, {0, 250, 100, 50}, Color::white()});
            r->preparePictures(uses);
            EXPECT_EQ(r->picturesRasterised(), 2) << "each picture once, at the largest size it is shown";
        }
        r->begin(kBackground);
        for (const Place& pl : places)
            r->drawImage("Images/corner", pl.dst, Color::white(), pl.flipX, pl.flipY);
        r->drawImage("Images/halves", {0, 250, 100, 50}, Color::white(), false, false);
        r->present();
        bytes = r->pictureBytes();
        return shoot(*r);
    };
    size_t oneByOne = 0, atOnce = 0;
    Frame f = draw(false, oneByOne);
    Frame g = draw(true, atOnce);
    EXPECT_TRUE(f.rgba == g.rgba) << "the same frame either way";
    EXPECT_EQ(oneByOne, atOnce);

    const Probe probes[] = {
        {"plain: red left", 14, 30, 255, 0, 0},
        {"plain: blue right", 26, 30, 0, 0, 255},
        {"plain: empty page", 60, 60, 26, 26, 51},
        {"flipped across: blue left", 174, 30, 0, 0, 255},
        {"flipped across: red right", 186, 30, 255, 0, 0},
        {"flipped across: empty where it was", 114, 30, 26, 26, 51},
        {"flipped down: square low", 14, 170, 255, 0, 0},
        {"flipped down: empty where it was", 14, 130, 26, 26, 51},
        {"both, doubled: blue left", 248, 240, 0, 0, 255},
        {"both, doubled: red right", 272, 240, 255, 0, 0},
        {"both, doubled: empty", 130, 130, 26, 26, 51},
    };
    expectColours(g, probes);
}

// A vector picture's pixels follow the size it is shown at (its natural size
// stays what it declares), and a later run reads them from the data folder
// instead of rasterising: the same pixels, until the source changes.
TEST_F(SdlPlatformTest, PicturesAreRasterisedAtTheirShownSizeAndCached) {
    const fs::path data = dir_ / "data";
    files::useFolders(dir_.string(), data.string());
    auto run = [&](Rect where, int& rasterised, int& cached, size_t& bytes) {
        PlatformParts p = makeHeadlessPlatform(400, 300, "");
        auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
        EXPECT_TRUE(r);
        if (!r) return Frame{};
        r->setPictureCache(true);
        float w = 0, h = 0;
        EXPECT_TRUE(r->imageSize("Images/halves", w, h));
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 50);
        r->begin(kBackground);
        r->drawImage("Images/halves", where, Color::white(), false, false);
        r->present();
        rasterised = r->picturesRasterised();
        cached = r->picturesFromCache();
        bytes = r->pictureBytes();
        return shoot(*r);
    };
    struct Case {
        const char* what;
        Rect where;
        int rasterised, cached;
        int texW, texH;  // within a pixel: the picture library keeps the aspect
    };
    const Case cases[] = {
        {"first run, half size", {0, 0, 50, 25}, 1, 0, 50, 25},
        {"second run, from the cache", {0, 0, 50, 25}, 0, 1, 50, 25},
        {"shown at 0.7: rounded up to 12/16", {0, 0, 70, 35}, 1, 0, 75, 38},
        {"again at 0.7, from the cache", {0, 0, 70, 35}, 0, 1, 75, 38},
        {"twice the design size", {0, 0, 200, 100}, 1, 0, 200, 100},
    };
    Frame first;
    for (const Case& c : cases) {
        int rasterised = -1, cached = -1;
        size_t bytes = 0;
        Frame f = run(c.where, rasterised, cached, bytes);
        EXPECT_EQ(rasterised, c.rasterised) << c.what;
        EXPECT_EQ(cached, c.cached) << c.what;
        EXPECT_LE(bytes, size_t(c.texW) * c.texH * 4) << c.what;
        EXPECT_GE(bytes, size_t(c.texW - 1) * (c.texH - 1) * 4) << c.what;
        if (first.rgba.empty()) first = f;
        if (c.cached && c.texW == 50) {
            EXPECT_TRUE(f.rgba == first.rgba) << c.what << ": the same pixels as rasterised";
        }
    }
    // A changed source is a different picture; a damaged cache file is rasterised over.
    std::ofstream(dir_ / "Images" / "halves.svg") << std::string(kHalvesSvg) + "<!-- v2 -->";
    int rasterised = -1, cached = -1;
    size_t bytes = 0;
    run({0, 0, 50, 25}, rasterised, cached, bytes);
    EXPECT_EQ(rasterised, 1);
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("picture-", 0) == 0) std::ofstream(e.path()) << "garbage";
    Frame f = run({0, 0, 50, 25}, rasterised, cached, bytes);
    EXPECT_EQ(rasterised, 1);
    EXPECT_EQ(cached, 0);
    EXPECT_TRUE(f.rgba == first.rgba);
}

// The sizes the game ships rasterised come with the assets: drawn from there
// with nothing rasterised, the same pixels; a damaged one is named and the
// picture rasterised from its source all the same.
// Off screen a frame is drawn straight into the output and shipped rasters
// are decoded straight into their textures; the pixels are those of a
// renderer that draws through a render target, as a window's does.
TEST_F(SdlPlatformTest, StraightOffScreenDrawingMakesTheSamePixelsAsATarget) {
    std::string error;
    SDL_Surface* png = raster::svg(kHalvesSvg, 100, 50, error);
    ASSERT_TRUE(png) << error;
    fs::create_directories(dir_ / raster::kBakedFolder);
    std::ofstream(dir_ / raster::kBakedFolder / PictureCache::nameFor(kHalvesSvg, 100, 50), std::ios::binary)
        << png::encodeRgba(static_cast<const uint8_t*>(png->pixels), png->w, png->h, png->pitch, true);
    SDL_FreeSurface(png);
    auto draw = [&](SdlRenderer& r) {
        std::string halves = "Images/halves";
        r.preparePictures(
            {{&halves, {50, 50, 100, 50}, Color::white()}, {&halves, {50, 200, 100, 50}, {0, 1, 1, 1}}});
        r.begin(kBackground);
        r.drawImage(halves, {50, 50, 100, 50}, Color::white(), false, false);
        r.drawImage(halves, {50, 200, 100, 50}, {0, 1, 1, 1}, true, false);
        r.drawImage(halves, {200, 50, 100, 50}, {1, 1, 1, 0.5f}, false, true);
        r.fillRect({200, 200, 80, 80}, {1, 1, 1, 0.5f});
        r.drawRing({100, 400}, 40, 8, {1, 1, 0, 1});
        r.drawText({"部屋を歩き回り、", 32, {0, 450, 400, 100}, Color::white(), TextAlign::Center, 1.2f});
        r.present();
        return shoot(r);
    };
    PlatformParts straight = makeHeadlessPlatform(400, 600, "");
    auto* fast = dynamic_cast<SdlRenderer*>(straight.renderer.get());
    ASSERT_TRUE(fast);
    const Frame a = draw(*fast);
    EXPECT_EQ(fast->picturesBaked(), 1);

    auto session = SdlSession::open(0, error);
    ASSERT_TRUE(session) << error;
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 400, 600, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(output);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(output);
    ASSERT_TRUE(sdl);
    {
        SdlRenderer through(sdl, nullptr, 400, 600, session);
        const Frame b = draw(through);
        EXPECT_EQ(through.picturesBaked(), 1);
        EXPECT_TRUE(a.rgba == b.rgba);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(output);
}

TEST_F(SdlPlatformTest, ShippedRastersAreDrawnInsteadOfRasterising) {
    auto run = [&](int& rasterised, int& baked) {
        PlatformParts p = makeHeadlessPlatform(400, 300, "");
        auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
        EXPECT_TRUE(r);
        if (!r) return Frame{};
        r->begin(kBackground);
        r->drawImage("Images/halves", {10, 10, 50, 25}, Color::white(), false, false);
        r->present();
        rasterised = r->picturesRasterised();
        baked = r->picturesBaked();
        return shoot(*r);
    };
    int rasterised = -1, baked = -1;
    Frame plain = run(rasterised, baked);
    EXPECT_EQ(rasterised, 1);
    EXPECT_EQ(baked, 0);

    std::string error;
    SDL_Surface* s = raster::svg(kHalvesSvg, 50, 25, error);
    ASSERT_TRUE(s) << error;
    std::string png = png::encodeRgba(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch, true);
    SDL_FreeSurface(s);
    const std::string name = PictureCache::nameFor(kHalvesSvg, 50, 25);
    fs::create_directories(dir_ / raster::kBakedFolder);
    std::ofstream(dir_ / raster::kBakedFolder / name, std::ios::binary) << png;
    Frame shipped = run(rasterised, baked);
    EXPECT_EQ(rasterised, 0);
    EXPECT_EQ(baked, 1);
    EXPECT_TRUE(shipped.rgba == plain.rgba);

    std::ofstream(dir_ / raster::kBakedFolder / name, std::ios::binary) << png.substr(0, png.size() / 2);
    Frame over = run(rasterised, baked);
    EXPECT_EQ(rasterised, 1);
    EXPECT_EQ(baked, 0);
    EXPECT_TRUE(over.rgba == plain.rgba);
    EXPECT_EQ(logCount("picture unreadable: " + std::string(raster::kBakedFolder) + "/" + name +
                       ", rasterised instead"),
              1u);
}

// A real window's renderer (SDL's dummy video driver, drawn in
// software), for what only a window does.
struct TestWindow {
    std::shared_ptr<SdlSession> session;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~TestWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

std::unique_ptr<SdlRenderer> windowRenderer(int w, int h) {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    const std::string before = was ? was : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto host = std::make_shared<TestWindow>();
    std::string error;
    host->session = SdlSession::open(SDL_INIT_VIDEO | SDL_INIT_EVENTS, error);
    if (was)
        setenv("SDL_VIDEODRIVER", before.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    if (!host->session) return nullptr;
    host->window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    if (host->window)
        host->renderer = SDL_CreateRenderer(host->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!host->renderer) return nullptr;
    return std::make_unique<SdlRenderer>(host->renderer, host->window, 0, 0, host);
}

// In a window a picture whose exact raster is not made yet shows a stand-in
// (here a shipped raster of another size, green on purpose so that it shows),
// the exact raster, made off the frame thread, takes its place on the next
// frame drawn, and a screenshot taken while the stand-in shows has the exact
// pixels: those an off-screen frame draws.
TEST_F(SdlPlatformTest, AStandInGivesWayToTheExactRasterAndNeverReachesAScreenshot) {
    fs::create_directories(dir_ / raster::kBakedFolder);
    {
        std::vector<uint8_t> green(size_t(100) * 50 * 4);
        for (size_t i = 0; i < green.size(); i += 4) {
            green[i + 1] = 255;
            green[i + 3] = 255;
        }
        std::ofstream(dir_ / raster::kBakedFolder / PictureCache::nameFor(kHalvesSvg, 100, 50), std::ios::binary)
            << png::encodeRgba(green.data(), 100, 50, 100 * 4);
    }
    const std::string halves = "Images/halves";
    const Rect dst{10, 10, 150, 75};  // one and a half times its size: no shipped raster is exact
    auto draw = [&](SdlRenderer& r) {
        r.preparePictures({{&halves, dst, Color::white()}});
        r.begin(kBackground);
        r.drawImage(halves, dst, Color::white(), false, false);
        r.present();
    };
    auto pixel = [](SdlRenderer& r, int x, int y) {
        FramePixels frame;
        std::string why;
        EXPECT_TRUE(r.readFrame(frame, why)) << why;
        const uint8_t* p = frame.bytes.get() + size_t(y) * size_t(frame.pitch) + size_t(x) * 4;
        return std::vector<int>{p[2], p[1], p[0]};  // B, G, R, A in memory
    };
    const std::vector<int> green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255};

    PlatformParts off = makeHeadlessPlatform(400, 300, "");
    auto* exact = dynamic_cast<SdlRenderer*>(off.renderer.get());
    ASSERT_TRUE(exact);
    draw(*exact);
    EXPECT_FALSE(exact->showsStandIn()) << "off screen every picture is drawn exact at once";
    const Frame wanted = shoot(*exact);

    {
        auto r = windowRenderer(400, 300);
        if (!r) GTEST_SKIP() << "no window: " << SDL_GetError();
        const uint64_t before = drawSignature(DrawList{});
        draw(*r);
        EXPECT_TRUE(r->showsStandIn());
        EXPECT_EQ(r->picturesBaked(), 1);
        EXPECT_EQ(r->picturesRasterised(), 0);
        EXPECT_EQ(pixel(*r, 40, 40), green);
        // Not a time limit: a bound for a job that never comes.
        for (int i = 0; i < 20000 && r->picturesAhead() > 0; ++i) SDL_Delay(1);
        EXPECT_EQ(r->picturesAhead(), 0);
        EXPECT_NE(drawSignature(DrawList{}), before) << "the same frame asks to be drawn again";
        draw(*r);
        EXPECT_FALSE(r->showsStandIn());
        EXPECT_EQ(r->picturesRasterised(), 1);
        EXPECT_EQ(pixel(*r, 40, 40), red);
        EXPECT_EQ(pixel(*r, 120, 40), blue);
        EXPECT_TRUE(shoot(*r).rgba == wanted.rgba);
    }
    {
        auto r = windowRenderer(400, 300);
        ASSERT_TRUE(r);
        draw(*r);
        EXPECT_TRUE(r->showsStandIn());
        EXPECT_TRUE(shoot(*r).rgba == wanted.rgba) << "a screenshot waits for no stand-in";
        EXPECT_FALSE(r->showsStandIn());
        EXPECT_EQ(pixel(*r, 40, 40), red) << "the frame read is the exact one too";
        draw(*r);
        EXPECT_FALSE(r->showsStandIn()) << "and the next frame drawn";
    }
}

// Every picture of the game is shipped at every baked scale, as the renderer
// would rasterise it now: a stale build, or a rasteriser that changed, shows here.
TEST(ShippedRasters, EveryPictureOfTheGameIsBakedExactlyAsItWouldBeRasterised) {
    const fs::path assets = fs::path(KEL_BUILD_DIR) / "assets";
    std::vector<fs::path> svgs;
    for (const auto& e : fs::directory_iterator(assets / "Images"))
        if (e.path().extension() == ".svg") svgs.push_back(e.path());
    ASSERT_GT(svgs.size(), 100u);
    std::vector<std::string> wrong(svgs.size());
    workers::run(int(svgs.size()), [&](int i) {
        std::ifstream in(svgs[size_t(i)], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        float w = 0, h = 0;
        if (!assets::declaredPictureSize(bytes, w, h)) return;
        for (float scale : raster::kBakedScales) {
            int pw = 0, ph = 0;
            raster::sizeAt(w, h, scale, pw, ph);
            std::ifstream f(assets / raster::kBakedFolder / PictureCache::nameFor(bytes, pw, ph),
                            std::ios::binary);
            std::string file((std::istreambuf_iterator<char>(f)), {});
            int fw = 0, fh = 0;
            std::vector<uint8_t> shipped;
            std::string error;
            SDL_Surface* s = raster::svg(bytes, pw, ph, error);
            bool same = s && png::decodeRgba(file, fw, fh, shipped, true) && fw == s->w && fh == s->h;
            for (int y = 0; same && y < fh; ++y)
                same = std::memcmp(shipped.data() + size_t(y) * fw * 4,
                                   static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch,
                                   size_t(fw) * 4) == 0;
            if (s) SDL_FreeSurface(s);
            if (!same)
                wrong[size_t(i)] +=
                    svgs[size_t(i)].filename().string() + " at " + std::to_string(scale) + "; ";
        }
    });
    std::string all;
    for (const std::string& w : wrong) all += w;
    EXPECT_EQ(all, "");
}

// The cache's files stay under its cap: the least recently used go first,
// files made for another output size before those, and nothing it did not
// write itself is ever removed, whatever its record says.
TEST_F(SdlPlatformTest, PictureCacheStaysUnderItsCap) {
    struct Step {
        char op;  // w: write, r: read, o: output size, R: a new run, x: file deleted, f: record forged, d:
                  // damaged
        char id;  // the picture (a, b, ...)
        size_t size;  // bytes written; the output's side for 'o'
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string kept;  // the pictures left, in order
    };
    const Case cases[] = {
        {"under the cap nothing goes", {{'w', 'a', 300}, {'w', 'b', 300}, {'w', 'c', 300}}, "abc"},
        {"the oldest goes first", {{'w', 'a', 400}, {'w', 'b', 400}, {'w', 'c', 400}}, "bc"},
        {"a read counts as a use", {{'w', 'a', 400}, {'w', 'b', 400}, {'r', 'a', 0}, {'w', 'c', 400}}, "ac"},
        {"room for a large one takes several",
         {{'w', 'a', 300}, {'w', 'b', 300}, {'w', 'c', 300}, {'w', 'd', 700}},
         "cd"},
        {"files of another output size go before older ones of this size",
         {{'o', 0, 400},
          {'w', 'a', 300},
          {'w', 'b', 300},
          {'o', 0, 800},
          {'w', 'c', 300},
          {'r', 'a', 0},
          {'r', 'b', 0},
          {'w', 'd', 300}},
         "bcd"},
        {"a file larger than the cap is not kept", {{'w', 'a', 300}, {'w', 'b', 1200}}, "a"},
        {"writing a picture again replaces it", {{'w', 'a', 600}, {'w', 'a', 600}}, "a"},
        {"the next run remembers what was used",
         {{'w', 'a', 400}, {'w', 'b', 400}, {'R', 0, 0}, {'r', 'a', 0}, {'R', 0, 0}, {'w', 'c', 400}},
         "ac"},
        {"a file gone from the folder no longer counts",
         {{'w', 'a', 400}, {'x', 'a', 0}, {'r', 'a', 0}, {'w', 'b', 400}, {'w', 'c', 400}},
         "bc"},
        {"a damaged record starts afresh and learns the files read",
         {{'w', 'a', 400},
          {'w', 'b', 400},
          {'d', 0, 0},
          {'R', 0, 0},
          {'r', 'a', 0},
          {'r', 'b', 0},
          {'w', 'c', 400}},
         "bc"},
        {"a forged record names nothing else to remove",
         {{'w', 'a', 400}, {'f', 0, 0}, {'R', 0, 0}, {'w', 'b', 900}},
         "b"},
    };
    const fs::path data = dir_ / "data";
    auto name = [](char id) { return PictureCache::nameFor(std::string(1, id), 10, 10); };
    for (const Case& c : cases) {
        fs::remove_all(data);
        fs::create_directories(data);
        // Neighbours in the data folder, one of them looking nearly like ours.
        const std::vector<std::string> others = {"save.db", "settings.json", "picture-notours.png",
                                                 "picture-0123456789abcdef-10x10.png.bak"};
        for (const auto& o : others) std::ofstream(data / o) << std::string(2000, 's');
        files::useFolders(dir_.string(), data.string());
        auto cache = std::make_unique<PictureCache>();
        int side = 400;
        auto restart = [&] {
            cache.reset();
            cache = std::make_unique<PictureCache>();
            cache->setOutput(side, side);
            cache->setLimit(1000);
        };
        restart();
        for (const Step& s : c.steps) {
            std::string got;
            switch (s.op) {
                case 'w':
                    cache->write(name(s.id), std::string(s.size, s.id));
                    break;
                case 'r':
                    cache->read(name(s.id), got);
                    break;
                case 'o':
                    side = int(s.size), cache->setOutput(side, side);
                    break;
                case 'R':
                    restart();
                    break;
                case 'x':
                    fs::remove(data / name(s.id));
                    break;
                case 'd':
                    std::ofstream(data / "picture-cache.txt") << "\x01\x02 not a record";
                    break;
                case 'f':
                    std::ofstream(data / "picture-cache.txt", std::ios::app)
                        << "save.db 1 400x400 0\n../save.db 1 400x400 0\nsettings.json 1 400x400 0\n"
                        << "picture-notours.png 1 400x400 0\n";
                    break;
            }
        }
        std::string kept;
        size_t bytes = 0;
        for (char id = 'a'; id <= 'z'; ++id) {
            std::error_code ec;
            auto size = fs::file_size(data / name(id), ec);
            if (!ec) kept += id, bytes += size;
        }
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_LE(bytes, 1000u) << c.what;
        EXPECT_EQ(cache->bytes(), bytes) << c.what;
        for (const auto& o : others) EXPECT_TRUE(fs::exists(data / o)) << c.what << ": " << o;
    }
    for (const std::string bad : {"save.db", "picture-.png", "picture-0123456789abcdef-10x10.png.bak",
                                  "picture-0123456789abcdeg-10x10.png", "picture-0123456789abcdef-10y10.png",
                                  "picture-0123456789abcdef-x10.png", "picture-0123456789abcdef-10x10/.png"})
        EXPECT_FALSE(PictureCache::isCacheFile(bad)) << bad;
    EXPECT_TRUE(PictureCache::isCacheFile(name('a')));
}

TEST_F(SdlPlatformTest, LinesBreakAtNewlinesAndAtTheBoxWidth) {
    PlatformParts p = makeHeadlessPlatform(0, 0, "");
    auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
    ASSERT_TRUE(r);
    // The font's Japanese glyphs are one em wide and its Latin ones half that.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"部屋を歩き回り、", 112, {"部屋を", "歩き回", "り、"}},
        {"部屋を歩き回り、", 0, {"部屋を歩き回り、"}},
        {"一行目\n\n三行目", 1000, {"一行目", "", "三行目"}},
        {"鍵\n扉を開けた", 80, {"鍵", "扉を", "開け", "た"}},
        {"open door", 120, {"open", "door"}},
        {"部屋", 10, {"部", "屋"}},  // narrower than one glyph: one per line, never stuck
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r->layoutLines(c.text, 32, c.width), c.lines) << c.text << " in " << c.width;
    }
}

TEST_F(SdlPlatformTest, WrappedTextStaysInItsBoxInEveryAlignment) {
    PlatformParts p = makeHeadlessPlatform(720, 1152, "");
    ASSERT_TRUE(p.renderer);
    const Rect box{200, 400, 112, 300};
    struct Case {
        TextAlign align;
        float inkCentre;  // of the short last line
    };
    const Case cases[] = {{TextAlign::Left, 232}, {TextAlign::Center, 256}, {TextAlign::Right, 280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        p.renderer->begin(kBackground);
        p.renderer->drawText({"部屋を歩き回り、", 32, box, Color::white(), c.align, 1.5f});
        Frame f = shoot(*p.renderer);

        // Rows holding ink, grouped into lines of text.
        std::vector<std::pair<int, int>> bands;
        int minX = f.w, maxX = -1, lastMin = f.w, lastMax = -1;
        for (int y = 0; y < f.h; ++y) {
            bool ink = false;
            for (int x = 0; x < f.w; ++x) {
                if (!f.isInk(x, y)) continue;
                ink = true;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
            if (!ink) continue;
            if (bands.empty() || y > bands.back().second + 1) bands.push_back({y, y});
            bands.back().second = y;
        }
        ASSERT_EQ(bands.size(), 3u);
        for (int y = bands.back().first; y <= bands.back().second; ++y)
            for (int x = 0; x < f.w; ++x)
                if (f.isInk(x, y)) lastMin = std::min(lastMin, x), lastMax = std::max(lastMax, x);
        EXPECT_GE(minX, box.x - 1);
        EXPECT_LE(maxX, box.x + box.w + 1);
        EXPECT_NEAR((lastMin + lastMax) / 2.0, c.inkCentre, 10);
        EXPECT_NEAR((bands.front().first + bands.back().second) / 2.0, box.y + box.h / 2, 12);
        EXPECT_NEAR(bands[1].first - bands[0].first, 48, 3) << "line advance is 1.5 x 32";
    }
}

TEST_F(SdlPlatformTest, FontReportsTheGlyphsItLacks) {
    struct Case {
        const char* text;
        bool all;
        const char* missing;
    };
    const Case cases[] = {
        {"部屋を歩き回り、出口を探せ。\n「はい」", true, ""},
        {"鍵\xEE\x80\x80を", false, "U+E000"},
    };
    for (const Case& c : cases) {
        std::string missing = "stale";
        EXPECT_EQ(fontHasGlyphs("", c.text, &missing), c.all) << c.text;
        EXPECT_EQ(missing, c.missing);
    }
}

// A font file is read through one mapping shared by every font opened from
// it; a file put in its place is a new file, read anew, while fonts opened
// from the old one go on drawing.
TEST_F(SdlPlatformTest, AFontFileReplacedIsReadAnew) {
    const std::string system = sdlfont::resolveFontFile("");
    ASSERT_FALSE(system.empty());
    const fs::path font = dir_ / "font.ttf";
    fs::copy_file(system, font);
    PlatformParts p = makeHeadlessPlatform(200, 100, font.string());
    ASSERT_TRUE(p.renderer);
    auto inkOf = [&](const char* text) {
        p.renderer->begin(kBackground);
        p.renderer->drawText({text, 64, {0, 0, 200, 100}, Color::white()});
        p.renderer->present();
        Frame f = shoot(*p.renderer);
        int ink = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) ink += f.isInk(x, y);
        return ink;
    };
    EXPECT_GT(inkOf("鍵"), 100);
    EXPECT_TRUE(fontHasGlyphs(font.string(), "鍵", nullptr));

    const fs::path replacement = dir_ / "replacement.ttf";
    std::ofstream(replacement) << "not a font at all";
    fs::rename(replacement, font);
    log::clear();
    EXPECT_FALSE(fontHasGlyphs(font.string(), "鍵", nullptr)) << "read from the old file's mapping";
    EXPECT_EQ(logCount("font unreadable: " + font.string() + " (Couldn't load font file)"), 1u)
        << (log::lines().empty() ? "" : log::lines().front());
    EXPECT_GT(inkOf("扉"), 100) << "a font opened before lost its file";
}

// A script's restart builds the platform again in the same process, and the
// command line may ask for any size: each build must draw text afresh.
TEST_F(SdlPlatformTest, HeadlessPlatformRebuildsAtAnySize) {
    struct Case {
        int w, h;
        int wantW, wantH;
        bool complains;
    };
    const Case cases[] = {
        {0, 0, 720, 1152, false},
        {450, 720, 450, 720, false},
        {-3, 10, 720, 1152, true},
        {100000, 5, 720, 1152, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        log::clear();
        PlatformParts p = makeHeadlessPlatform(c.w, c.h, "");
        ASSERT_TRUE(p.renderer);
        EXPECT_EQ(p.renderer->width(), c.wantW);
        EXPECT_EQ(p.renderer->height(), c.wantH);
        bool complained = std::any_of(log::lines().begin(), log::lines().end(), [](const std::string& l) {
            return l.rfind("bad screen size", 0) == 0;
        });
        EXPECT_EQ(complained, c.complains);

        p.renderer->begin(kBackground);
        p.renderer->drawText({"鍵", 64, {0, 0, float(c.wantW), float(c.wantH)}, Color::white()});
        p.renderer->present();
        // Dropped out of order on purpose: the renderer outlives the rest here.
        p.clock.reset();
        p.audio.reset();
        p.events.reset();
        Frame f = shoot(*p.renderer);
        ASSERT_EQ(f.w, c.wantW);
        ASSERT_EQ(f.h, c.wantH);
        int ink = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) ink += f.isInk(x, y);
        EXPECT_GT(ink, 100) << "no text after a rebuild";
    }
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// The PNG writer, read back by the picture library: every byte of every
// channel survives, at odd widths and with padded rows.
TEST(PngWrite, EveryPixelReadsBackExactly) {
    struct Case {
        const char* what;
        int w, h, stride;
        bool bgra;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, 4, false},
        {"odd width, padded rows", 37, 5, 37 * 4 + 12, false},
        {"blue first", 16, 9, 64, true},
        {"screen sized", 720, 1152, 720 * 4, false},
        {"uneven sides", 513, 517, 513 * 4 + 4, true},
    };
    const fs::path file = fs::temp_directory_path() / ("kel_png_" + std::to_string(::getpid()) + ".png");
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(size_t(c.stride) * c.h);
        uint32_t seed = 12345;
        for (auto& b : pixels) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);  // alpha varies too
        std::string bytes = png::encodeRgba(pixels.data(), c.w, c.h, c.stride, c.bgra);
        ASSERT_FALSE(bytes.empty()) << c.what;
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        int w = 0, h = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(readPicturePixels(file.string(), w, h, back)) << c.what;
        ASSERT_EQ(w, c.w) << c.what;
        ASSERT_EQ(h, c.h) << c.what;
        size_t wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    int from = c.bgra && ch != 3 ? 2 - ch : ch;
                    wrong +=
                        back[(size_t(y) * c.w + x) * 4 + ch] != pixels[size_t(y) * c.stride + x * 4 + from];
                }
        EXPECT_EQ(wrong, 0u) << c.what;

        // Decoded straight into rows of another pitch, as the cache's
        // pictures are decoded into their textures.
        const size_t pitch = size_t(c.w) * 4 + 8;
        std::vector<uint8_t> rows(pitch * size_t(c.h), 0xEE);
        ASSERT_TRUE(png::decodeRgbaInto(bytes, c.w, c.h, rows.data(), pitch)) << c.what;
        size_t rowsWrong = 0;
        for (int y = 0; y < c.h; ++y)
            rowsWrong += std::memcmp(rows.data() + size_t(y) * pitch, back.data() + size_t(y) * c.w * 4,
                                     size_t(c.w) * 4) != 0;
        EXPECT_EQ(rowsWrong, 0u) << c.what;
        EXPECT_FALSE(png::decodeRgbaInto(bytes, c.w + 1, c.h, rows.data(), pitch)) << c.what << " other size";
        // The cache's reader gives the same bytes, in either channel order.
        for (bool bgra : {false, true}) {
            std::vector<uint8_t> mine;
            ASSERT_TRUE(png::decodeRgba(bytes, w, h, mine, bgra)) << c.what;
            ASSERT_EQ(mine.size(), back.size());
            if (bgra)
                for (size_t i = 0; i < mine.size(); i += 4) std::swap(mine[i], mine[i + 2]);
            EXPECT_TRUE(mine == back) << c.what << (bgra ? " (bgra)" : "");
        }
        // A damaged byte anywhere is refused, never decoded into wrong pixels.
        for (size_t at : {size_t(3), size_t(20), bytes.size() / 2, bytes.size() - 5}) {
            std::string broken = bytes;
            broken[at] = char(broken[at] ^ 0x40);
            std::vector<uint8_t> mine;
            EXPECT_FALSE(png::decodeRgba(broken, w, h, mine)) << c.what << " damaged at " << at;
        }
        EXPECT_FALSE(png::decodeRgba(bytes.substr(0, bytes.size() - 12), w, h, back))
            << c.what << " cut short";
    }
    // A well-formed file declaring a side past the renderer's largest picture
    // is refused before its rows are unpacked.
    uint8_t px[4 * 4] = {};
    const std::string small = png::encodeRgba(px, 2, 2, 8);
    for (uint32_t side : {uint32_t(media::kMaxPictureSide + 1), uint32_t(1) << 30}) {
        std::string big = small;
        for (int k = 0; k < 4; ++k) big[16 + k] = char(side >> (24 - 8 * k));  // the header's width
        uint32_t crc = 0xffffffffu;  // the header chunk's checksum, so only the size is wrong
        for (size_t i = 12; i < 12 + 4 + 13; ++i) {
            crc ^= uint8_t(big[i]);
            for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int k = 0; k < 4; ++k) big[29 + k] = char(crc >> (24 - 8 * k));
        std::vector<uint8_t> mine;
        int w = 0, h = 0;
        EXPECT_FALSE(png::decodeRgba(big, w, h, mine)) << side;
        EXPECT_LT(mine.size(), size_t(1) << 20) << side;
    }
    fs::remove(file);
    EXPECT_TRUE(png::encodeRgba(nullptr, 4, 4, 16).empty());
    uint8_t one[4] = {};
    EXPECT_TRUE(png::encodeRgba(one, 0, 1, 4).empty());
    EXPECT_TRUE(png::encodeRgba(one, 2, 1, 4).empty());  // rows shorter than the width
}

}  // namespace
}  // namespace kel
