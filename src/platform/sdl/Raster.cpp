/*
 * Rasterises SVG source through SDL_image into ARGB8888 surfaces, and works out the pixel size to
 * ask for from a natural size and a scale.
 */
#include "platform/sdl/Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>


namespace kel::raster {

void sizeAt(float w, float h, float scale, int& pixelsW, int& pixelsH) {
    // Neither side falls to zero: a width of 0.4 at scale 0.625 is 0.25, which rounds to 0 and is
    // raised to 1.
    pixelsW = std::max(1, int(std::lround(w * scale)));
    pixelsH = std::max(1, int(std::lround(h * scale)));
}

SDL_Surface* svg(const std::string& bytes, int w, int h, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = SDL_GetError();
        return nullptr;
    }
    if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return loaded;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) error = SDL_GetError();
    return argb;
}

}  // namespace kel::raster
