// The yardsticks of the window budgets: a bare SDL window of the game's size
// that clears and presents at 60 frames per second, for SECONDS seconds; or,
// with "events" after the seconds, one that presents only when an event
// comes and otherwise sleeps in the event wait. Window and renderer are set
// up as the game's own window is (the same flags and scaling hint), so the
// two differ by the game alone.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    bool onEvents = argc > 2 && std::strcmp(argv[2], "events") == 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 720,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    const Uint32 fast = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, fast) : nullptr;
    if (!ren && win) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!ren) return 1;
    Uint64 start = SDL_GetPerformanceCounter(), freq = SDL_GetPerformanceFrequency();
    Uint64 frame = 0;
    for (;;) {
        SDL_Event e;
        if (onEvents) {
            double now = double(SDL_GetPerformanceCounter() - start) / double(freq);
            if (now >= seconds) break;
            if (!SDL_WaitEventTimeout(&e, int((seconds - now) * 1000) + 1)) continue;
            if (e.type == SDL_QUIT) return 0;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT) return 0;
            SDL_SetRenderDrawColor(ren, 20, 20, 24, 255);
            SDL_RenderClear(ren);
            SDL_RenderPresent(ren);
            continue;
        }
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_SetRenderDrawColor(ren, 20, 20, 24, 255);
        SDL_RenderClear(ren);
        SDL_RenderPresent(ren);
        ++frame;
        double now = double(SDL_GetPerformanceCounter() - start) / double(freq);
        if (now >= seconds) break;
        double next = double(frame) / 60.0;
        if (next > now) SDL_Delay(Uint32((next - now) * 1000));
    }
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
