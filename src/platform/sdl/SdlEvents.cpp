/*
 * Translates SDL's event queue into the engine's events and reads time from SDL's performance
 * counter. waitFor() sleeps without taking anything from the queue; the next poll() drains it,
 * converting mouse and finger positions to output pixels and appending to the caller's list. The
 * pressed and background flags outlive a poll, so a press, its moves and its release still match
 * when they arrive in different polls.
 */
#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace kel {

SdlWindowEvents::SdlWindowEvents(SDL_Window* window, std::shared_ptr<void> owner)
    : window_(window), owner_(std::move(owner)) {}

void SdlWindowEvents::pointer(std::vector<AppEvent>& out, AppEvent::Kind kind, float px, float py) {
    AppEvent e{kind};
    e.x = px;
    e.y = py;
    out.push_back(e);
}

void SdlWindowEvents::application(std::vector<AppEvent>& out, bool background) {
    // Focus loss and minimising arrive together; the game hears one change.
    if (background == background_) return;
    background_ = background;
    out.push_back(AppEvent{background ? AppEvent::Background : AppEvent::Foreground});
}

void SdlWindowEvents::waitFor(double seconds) {
    // The clamp keeps the product within an int: 0.25 s gives 250 ms, a negative wait becomes 0,
    // and anything above an hour becomes 3,600,000 ms.
    int ms = static_cast<int>(std::clamp(seconds, 0.0, 3600.0) * 1000.0);
    // With no event to fill in, SDL only looks: the event stays in the queue.
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlWindowEvents::poll(std::vector<AppEvent>& out) {
    int winW = 1, winH = 1, pixW = 1, pixH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    SDL_GetWindowSizeInPixels(window_, &pixW, &pixH);
    // Mouse positions are in window units; high-DPI outputs have more pixels.
    float sx = winW > 0 ? static_cast<float>(pixW) / winW : 1.0f;
    float sy = winH > 0 ? static_cast<float>(pixH) / winH : 1.0f;

    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                out.push_back(AppEvent{AppEvent::Quit});
                break;
            case SDL_KEYDOWN:
                // A held key sends repeats; only its first press counts.
                if (ev.key.repeat) break;
                if (ev.key.keysym.sym == SDLK_AC_BACK) out.push_back(AppEvent{AppEvent::Back});
                if (ev.key.keysym.sym == SDLK_ESCAPE) out.push_back(AppEvent{AppEvent::Escape});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL can also report touches as mouse events under this id. The finger cases
                // handle the touch itself, so taking both would handle one press twice.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                // Drops a second press, a release whose press was not reported, and button changes
                // while a finger holds the pointer. With the check under SDL_FINGERDOWN, this
                // keeps both pressed flags from being true at once.
                if (down == mouseDown_ || fingerDown_) break;
                mouseDown_ = down;
                // In a window 1280 units wide with 2560 output pixels, sx is 2, so a click at x
                // 100 is reported at 200.
                pointer(out, down ? AppEvent::PointerDown : AppEvent::PointerUp, ev.button.x * sx,
                        ev.button.y * sy);
                break;
            }
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
                    pointer(out, AppEvent::PointerMove, ev.motion.x * sx, ev.motion.y * sy);
                break;
            case SDL_FINGERDOWN:
                if (fingerDown_ || mouseDown_) break;
                fingerDown_ = true;
                finger_ = ev.tfinger.fingerId;
                // Finger positions are fractions of the window, so they scale by the output size,
                // not by sx: 0.5 across 2560 pixels is 1280.
                pointer(out, AppEvent::PointerDown, ev.tfinger.x * pixW, ev.tfinger.y * pixH);
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // Other fingers are ignored while the first is down, and one still resting when it
                // lifts must touch down anew to count.
                if (!fingerDown_ || ev.tfinger.fingerId != finger_) break;
                if (ev.type == SDL_FINGERUP) fingerDown_ = false;
                pointer(out, ev.type == SDL_FINGERUP ? AppEvent::PointerUp : AppEvent::PointerMove,
                        ev.tfinger.x * pixW, ev.tfinger.y * pixH);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                application(out, true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                application(out, false);
                break;
            case SDL_RENDER_TARGETS_RESET:
                // The drawn frame is gone; a resize makes the game draw it again.
                out.push_back(
                    AppEvent{AppEvent::Resized, static_cast<float>(pixW), static_cast<float>(pixH)});
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        application(out, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        application(out, false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED: {
                        // Uncovered windows also need their frame again; the game
                        // redraws on Resized, which carries the new output size.
                        SDL_GetWindowSize(window_, &winW, &winH);
                        // Refreshes the locals of this poll, so pointer events later in the same
                        // drain use the new size.
                        SDL_GetWindowSizeInPixels(window_, &pixW, &pixH);
                        sx = winW > 0 ? static_cast<float>(pixW) / winW : 1.0f;
                        sy = winH > 0 ? static_cast<float>(pixH) / winH : 1.0f;
                        out.push_back(
                            AppEvent{AppEvent::Resized, static_cast<float>(pixW), static_cast<float>(pixH)});
                        break;
                    }
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

double SdlClock::now() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void SdlClock::sleep(double seconds) {
    // A negative value must not reach the unsigned conversion below.
    if (seconds <= 0) return;
    // Rounds to whole milliseconds: 0.0167 s sleeps 17 ms, and 0.0004 s becomes a delay of 0.
    SDL_Delay(static_cast<Uint32>(std::lround(seconds * 1000.0)));
}

}  // namespace kel
