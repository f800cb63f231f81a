#include "app/Session.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "platform/store/KeyValueStore.h"

#if __has_include("state/GameManager.h")
#include "state/GameManager.h"
#define KEL_HAS_STATE 1
#endif
#if __has_include("state/ManagerSceneAutoLoader.h")
#include "state/ManagerSceneAutoLoader.h"
#define KEL_HAS_LOADER 1
#endif
#if __has_include("state/Settings.h")
#include "state/Settings.h"
#define KEL_HAS_SETTINGS 1
#endif
#include "engine/Assets.h"

namespace kel::app {

std::shared_ptr<KeyValueStore> openStore(const std::string& dataDir) {
    return std::shared_ptr<KeyValueStore>(openSqliteStore(dataDir).release());
}

Session::Session(const Options& options, IRenderer* renderer, IAudio* audio, IEventSource* events) {
    registerAllComponents();
    random::seed(options.seed);
    std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    store_ = openStore(dir);
#ifdef KEL_HAS_STATE
    GameManager::setStore(store_);
#endif
    engine_ = std::make_unique<Engine>(renderer, audio, events);
}

Session::~Session() {
    if (!ended_) quit();
}

bool Session::start(const std::string& firstScene) {
#ifdef KEL_HAS_LOADER
    ManagerSceneAutoLoader::LoadManagerScene();
#else
    if (!engine_->world().isSceneLoaded("ManagerScene")) engine_->world().loadSceneNow("ManagerScene", LoadMode::Additive);
#endif
    return engine_->world().loadSceneNow(firstScene, LoadMode::Single);
}

void Session::quit() {
    if (ended_) return;
    ended_ = true;
    engine_->world().clear(true);
    engine_.reset();
#ifdef KEL_HAS_STATE
    GameManager::setStore(nullptr);  // the progress service lets go of the file too
#endif
    store_.reset();
}

void Session::kill() {
    if (ended_) return;
    ended_ = true;
    engine_->world().clear(false);
    engine_.reset();
#ifdef KEL_HAS_STATE
    GameManager::setStore(nullptr);
#endif
    store_.reset();
}

}  // namespace kel::app
