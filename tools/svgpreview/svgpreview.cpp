// Renders pictures the way the game loads them, for checking art by eye.
// Usage: svgpreview IN.svg OUT.png [BACKGROUND.svg X Y]
// With a background, IN is drawn centred at design point (X, Y) of an
// area view (720 x 800, centre of the view at design (0, 56)).
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: svgpreview IN.svg OUT.png [BACKGROUND.svg X Y]\n");
        return 2;
    }
    SDL_Surface* pic = IMG_Load(argv[1]);
    if (!pic) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* out = pic;
    if (argc == 6) {
        SDL_Surface* bg = IMG_Load(argv[3]);
        if (!bg) {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[3], IMG_GetError());
            return 1;
        }
        out = SDL_ConvertSurfaceFormat(bg, SDL_PIXELFORMAT_RGBA32, 0);
        float x = std::atof(argv[4]), y = std::atof(argv[5]);
        // design point -> background pixel: view centre is (0, 56), 720 x 800
        SDL_Rect dst{int(x + 360 - pic->w / 2.0f), int(456 - y - pic->h / 2.0f), pic->w, pic->h};
        SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(pic, nullptr, out, &dst);
    }
    if (IMG_SavePNG(out, argv[2]) != 0) {
        std::fprintf(stderr, "cannot save %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[2], out->w, out->h);
    return 0;
}
