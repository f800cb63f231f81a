// The picture library: SVG rasterising, and the picture formats our own PNG
// reader does not take. It is loaded the first time a picture needs it, not
// with the platform, so a run that draws only the game's own PNGs (a
// headless screenshot, a window with its rasters baked) never maps it and
// the codecs it brings.
#pragma once

struct SDL_RWops;
struct SDL_Surface;

namespace kel::imagelib {

/// `file` decoded, whatever its format. Null on failure, SDL_GetError says
/// why (also when the library itself cannot be loaded).
SDL_Surface* load(const char* file);

/// A picture of `type` ("PNG", "SVG") read from `src`, which is closed when
/// `closeSource` (on failure too). Null on failure, as load().
SDL_Surface* loadTyped(SDL_RWops* src, bool closeSource, const char* type);

/// The SVG read from `src` rasterised at `w` x `h` pixels; `src` stays open.
/// Null on failure, as load().
SDL_Surface* loadSvgSized(SDL_RWops* src, int w, int h);

/// Lets the library's codecs go, when it was loaded; called as the last SDL
/// session ends. Any later use sets them up again.
void quit();

}  // namespace kel::imagelib
