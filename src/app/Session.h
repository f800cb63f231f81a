// One run of the application on a data folder: the save store, the engine
// and its scenes, started as the platform starts the game (manager scene,
// then the title). The drive script's restart and kill end one session and
// begin another on the same folder.
#pragma once
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/Engine.h"

namespace kel {
class KeyValueStore;
}

namespace kel::app {

/// Registers every component type of the engine and the game (once).
void registerAllComponents();

class Session {
public:
    Session(const Options& options, IRenderer* renderer, IAudio* audio, IEventSource* events);
    /// The same on a store the caller already holds (a memory store, or one
    /// shared by several sessions in a row), in place of the data folder's.
    Session(const Options& options, IRenderer* renderer, IAudio* audio, IEventSource* events,
            std::shared_ptr<KeyValueStore> store);
    ~Session();
    /// Loads the manager scene and the first scene. False when the first scene is missing.
    bool start(const std::string& firstScene = "TitleScene");
    Engine& engine() { return *engine_; }
    /// Ends the run as a player quitting does: every object's destroy hook runs.
    void quit();
    /// Ends the run with no shutdown work at all (the process was killed).
    void kill();

private:
    /// Lets the engine go, and the device's record stops asking it the frame.
    void endEngine();

    std::shared_ptr<KeyValueStore> store_;
    std::unique_ptr<Engine> engine_;
    bool ended_ = false;
};

/// Opens the save store of a data folder (made if missing).
std::shared_ptr<KeyValueStore> openStore(const std::string& dataDir);

}  // namespace kel::app
