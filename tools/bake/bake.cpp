// Rasterises every Images/*.svg of an asset folder at each baked scale into
// its Raster/ folder, through the renderer's own rasterising, and removes the
// rasters no picture names any more. Usage: kelvarro-bake ASSET_DIR
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/Png.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/Workers.h"

namespace fs = std::filesystem;
using namespace kel;

namespace {

struct Job {
    fs::path source;
    std::string bytes;
    float w = 0, h = 0, scale = 1;
    std::string name;  // the raster's file name
};

bool readAll(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return bool(in) || in.eof();
}

bool writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvarro-bake ASSET_DIR\n");
        return 2;
    }
    const fs::path assets = argv[1], images = assets / "Images", out = assets / raster::kBakedFolder;
    std::error_code ec;
    fs::create_directories(out, ec);
    std::vector<Job> jobs;
    for (const auto& e : fs::directory_iterator(images, ec)) {
        if (e.path().extension() != ".svg") continue;
        Job base;
        base.source = e.path();
        if (!readAll(base.source, base.bytes) || !assets::declaredPictureSize(base.bytes, base.w, base.h)) {
            std::fprintf(stderr, "kelvarro-bake: %s has no size of its own, left to run time\n",
                         base.source.string().c_str());
            continue;
        }
        for (float scale : raster::kBakedScales) {
            Job j = base;
            j.scale = scale;
            int pw = 0, ph = 0;
            raster::sizeAt(j.w, j.h, scale, pw, ph);
            j.name = PictureCache::nameFor(j.bytes, pw, ph);
            jobs.push_back(std::move(j));
        }
    }
    if (ec) {
        std::fprintf(stderr, "kelvarro-bake: cannot list %s\n", images.string().c_str());
        return 1;
    }
    std::atomic<int> failed{0};
    workers::run(int(jobs.size()), [&](int i) {
        const Job& j = jobs[size_t(i)];
        // Made again even when there: the build runs this only when a picture
        // or the way rasters are made or written changed.
        const fs::path file = out / j.name;
        int pw = 0, ph = 0;
        raster::sizeAt(j.w, j.h, j.scale, pw, ph);
        std::string error;
        SDL_Surface* s = raster::svg(j.bytes, pw, ph, error);
        std::string png;
        // ARGB8888 words are B, G, R, A bytes in memory on little-endian machines.
        if (s && SDL_BYTEORDER == SDL_LIL_ENDIAN)
            png = png::encodeRgba(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch, true);
        if (s) SDL_FreeSurface(s);
        if (png.empty() || !writeAll(fs::path(file.string() + ".part"), png) ||
            (fs::rename(file.string() + ".part", file, ec), ec)) {
            std::fprintf(stderr, "kelvarro-bake: %s at %g: %s\n", j.source.string().c_str(), j.scale,
                         error.empty() ? "not written" : error.c_str());
            ++failed;
        }
    });
    // Rasters of pictures that changed or went.
    std::set<std::string> wanted;
    for (const Job& j : jobs) wanted.insert(j.name);
    for (const auto& e : fs::directory_iterator(out, ec))
        if (!wanted.count(e.path().filename().string())) fs::remove(e.path(), ec);
    return failed ? 1 : 0;
}
