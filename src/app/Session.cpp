#include "app/Session.h"

#include "app/Recorder.h"
#include "engine/Catalogue.h"
#include "engine/backend/Device.h"
#include "engine/Random.h"
#include "platform/ads/StandInAdNetwork.h"
#include "services/LeaveDialog.h"
#include "services/MyUtility.h"
#include "state/GameManager.h"
#include "state/ManagerSceneAutoLoader.h"

namespace kel::app {

Session::Session(const Options& options, IRenderer* renderer, IAudio* audio, IEventSource* events)
    : Session(options, renderer, audio, events, nullptr) {}

Session::Session(const Options& options, IRenderer* renderer, IAudio* audio, IEventSource* events,
                 std::shared_ptr<KeyValueStore> store) {
    registerAllComponents();
    ads::setNetwork(&ads::standInNetwork());
    random::seed(options.seed);
    if (store) {
        store_ = std::move(store);
    } else {
        std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
        store_ = openStore(dir);
    }
    GameManager::setStore(store_);
    GameManager::showSaveNotice = [](const std::string& text) {
        if (MyUtility* utility = MyUtility::Instance()) utility->ShowMessageDialog(text);
    };
    engine_ = std::make_unique<Engine>(renderer, audio, events);
    // A desktop's Escape asks before the game ends; a phone's back key still leaves.
    engine_->setLeaveQuestion(LeaveDialog::ask);
    // The device's record names each request by the frame it was made on.
    setDeviceFrameSource([engine = engine_.get()] { return engine->frameCount(); });
}

Session::~Session() {
    if (!ended_) quit();
}

void Session::endEngine() {
    setDeviceFrameSource(nullptr);
    engine_.reset();
}

bool Session::start(const std::string& firstScene) {
    // Every text shown from here on is in the device's language (which
    // --lang and the language setting have already decided).
    catalogue::setLanguage(MyUtility::isJpn() ? "ja" : "en");
    ManagerSceneAutoLoader::LoadManagerScene();
    if (Recorder* r = Recorder::active()) r->sessionStarted(*engine_);
    return engine_->world().loadSceneNow(firstScene, LoadMode::Single);
}

void Session::quit() {
    if (ended_) return;
    ended_ = true;
    if (Recorder* r = Recorder::active()) r->sessionEnded(engine_->frameCount(), false);
    engine_->world().clear(true);
    endEngine();
    GameManager::setStore(nullptr);  // the progress service lets go of the file too
    store_.reset();
}

void Session::kill() {
    if (ended_) return;
    ended_ = true;
    if (Recorder* r = Recorder::active()) r->sessionEnded(engine_->frameCount(), true);
    engine_->world().clear(false);
    endEngine();
    GameManager::setStore(nullptr);
    store_.reset();
}

}  // namespace kel::app
