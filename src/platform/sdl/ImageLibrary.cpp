#include "platform/sdl/ImageLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>
#include <string>

#ifndef KEL_SANITIZED
#include <dlfcn.h>
#endif

namespace kel::imagelib {
namespace {

struct Library {
    bool loaded = false;
    std::string problem;  // why it is not, when it is not
    int (*init)(int) = nullptr;
    void (*quit)() = nullptr;
    SDL_Surface* (*load)(const char*) = nullptr;
    SDL_Surface* (*loadTyped)(SDL_RWops*, int, const char*) = nullptr;
    SDL_Surface* (*loadSvgSized)(SDL_RWops*, int, int) = nullptr;
};

#ifdef KEL_SANITIZED
// A sanitizer build links the library in: the leak checker cannot walk the
// thread storage of libraries opened at run time.
Library opened() {
    Library lib;
    lib.init = IMG_Init;
    lib.quit = IMG_Quit;
    lib.load = IMG_Load;
    lib.loadTyped = IMG_LoadTyped_RW;
    lib.loadSvgSized = IMG_LoadSizedSVG_RW;
    lib.loaded = true;
    return lib;
}
#else
constexpr const char* kLibraryFile = "libSDL2_image-2.0.so.0";

template <typename F>
bool bind(void* handle, const char* name, F& to) {
    to = reinterpret_cast<F>(dlsym(handle, name));
    return to != nullptr;
}

Library opened() {
    Library lib;
    void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lib.problem = std::string("picture library unavailable: ") + (why ? why : kLibraryFile);
        return lib;
    }
    lib.loaded = bind(handle, "IMG_Init", lib.init) && bind(handle, "IMG_Quit", lib.quit) &&
                 bind(handle, "IMG_Load", lib.load) && bind(handle, "IMG_LoadTyped_RW", lib.loadTyped) &&
                 bind(handle, "IMG_LoadSizedSVG_RW", lib.loadSvgSized);
    if (!lib.loaded) lib.problem = std::string("picture library unusable: ") + kLibraryFile;
    // Kept mapped for the rest of the run, as if linked.
    return lib;
}
#endif

const Library& library() {
    static const Library lib = opened();
    return lib;
}

std::mutex& stateLock() {
    static std::mutex lock;
    return lock;
}
bool codecsUp = false;  // IMG_Init called since the last IMG_Quit (stateLock held)

/// The library, loaded and its codecs set up; null with SDL's error set.
const Library* ready() {
    const Library& lib = library();
    if (!lib.loaded) {
        SDL_SetError("%s", lib.problem.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(stateLock());
    if (!codecsUp) {
        lib.init(IMG_INIT_PNG);
        codecsUp = true;
    }
    return &lib;
}

}  // namespace

SDL_Surface* load(const char* file) {
    const Library* lib = ready();
    return lib ? lib->load(file) : nullptr;
}

SDL_Surface* loadTyped(SDL_RWops* src, bool closeSource, const char* type) {
    const Library* lib = ready();
    if (!lib) {
        if (src && closeSource) SDL_RWclose(src);
        return nullptr;
    }
    return lib->loadTyped(src, closeSource ? 1 : 0, type);
}

SDL_Surface* loadSvgSized(SDL_RWops* src, int w, int h) {
    const Library* lib = ready();
    return lib ? lib->loadSvgSized(src, w, h) : nullptr;
}

void quit() {
    std::lock_guard<std::mutex> hold(stateLock());
    if (!codecsUp) return;  // never used, or let go already
    library().quit();
    codecsUp = false;
}

}  // namespace kel::imagelib
