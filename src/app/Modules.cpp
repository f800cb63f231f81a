#include "app/Modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "engine/Log.h"

#ifndef KEL_MODULE_DIR
#define KEL_MODULE_DIR ""
#endif

namespace kel::app {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> folders() {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        out.push_back(exe.parent_path());
        out.push_back(exe.parent_path() / "../lib/kelvarro");
    }
    // Tests run from folders of their own below the build folder.
    if (*KEL_MODULE_DIR != '\0') out.emplace_back(KEL_MODULE_DIR);
    return out;
}

void* open(const std::string& name, bool shared) {
    const std::string file = name + ".so";
    // The first one found is the game's: a broken module is reported, never
    // passed over for another game's copy further down the list.
    for (const fs::path& dir : folders()) {
        fs::path path = (dir / file).lexically_normal();
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        // Bound at once: a module that does not fit this game fails here,
        // not at its first call.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | (shared ? RTLD_GLOBAL : RTLD_LOCAL))) {
            log::debug("module " + file + ": opened " + path.string());
            return handle;
        }
        const char* error = dlerror();
        log::error("module " + file + ": " + (error != nullptr ? error : "cannot be opened"));
        return nullptr;
    }
    log::error("module " + file + ": not found beside the game");
    return nullptr;
}

}  // namespace

void* moduleEntry(const std::string& name, const char* entry, bool shared) {
    // Opened once, failures included: one error line a run.
    static std::map<std::string, void*> opened;
    auto [it, fresh] = opened.try_emplace(name, nullptr);
    if (fresh) it->second = open(name, shared);
    if (it->second == nullptr) return nullptr;
    void* address = dlsym(it->second, entry);
    if (address == nullptr) log::error("module " + name + ".so: no entry " + entry);
    return address;
}

}  // namespace kel::app
