// Vector pictures to pixels, the one way the game does it: at run time for
// the sizes a window asks for, and at build time for the sizes the game
// ships rasterised (the design size, the default window), so that those
// pixels are the very ones the renderer would make.
#pragma once
#include <string>

struct SDL_Surface;

namespace kel::raster {

/// The pixel size of a picture of natural size `w` x `h` rasterised at `scale`.
void sizeAt(float w, float h, float scale, int& pixelsW, int& pixelsH);

/// Rasterises SVG source `bytes` to fit `w` x `h` pixels (the picture library
/// keeps the aspect, so a side may come a pixel short) into a new ARGB8888
/// surface the caller frees.
///
/// Any thread. Null on failure, with `error` saying why.
SDL_Surface* svg(const std::string& bytes, int w, int h, std::string& error);

/// The asset folder of the pictures rasterised at build time, and the scales
/// they are made at. A file there is named as the data folder's cache names
/// it (source content and pixel size), so a changed picture never matches.
inline constexpr const char* kBakedFolder = "Raster";
inline constexpr float kBakedScales[] = {1.0f, 0.625f};

}  // namespace kel::raster
