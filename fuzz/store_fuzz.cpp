// The save store's loading on hostile bytes: the input is the store file as
// found on the device. Opening it, listing it and loading the progress record
// from it must never crash, whatever the file holds; a file that is no store
// of ours is moved aside, which the next input must survive as well.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "platform/store/SqliteStore.h"
#include "state/GameManager.h"

namespace {
namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path dir = [] {
        kel::log::setEcho(false);
        // Memory-backed when the machine has it: a store syncs, and a disk
        // would make every input wait for it.
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("kel-store-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        });
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = folder();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir, ignored);
    {
        std::ofstream out(dir / "save.db", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kel::log::clear();
    std::shared_ptr<kel::KeyValueStore> store = kel::openSqliteStore(dir.string());
    for (const auto& [key, value] : store->all()) store->exists(key);
    kel::GameManager::setStore(store);
    {
        kel::GameManager progress;
        progress.LoadGameData();
        progress.SaveGameData();
        progress.LoadGameData();
    }
    kel::GameManager::setStore(nullptr);
    store.reset();
    // libFuzzer may end the process without running exit handlers: leave
    // nothing behind after any input.
    fs::remove_all(dir, ignored);
    return 0;
}
