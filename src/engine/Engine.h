// The engine context: one world of scenes, the frame clock, tweens and
// delayed calls, input, audio, the scene fade and drawing. One frame is:
// events, first-frame starts, taps, ticks, tweens and timers, the fade,
// end-of-frame destroys and scene loads, and a draw when anything changed.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Input.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace kel {

class Camera;

/// Covers the screen with a colour, loads a scene while covered, uncovers.
class SceneFader {
public:
    /// Starts a fade to `scene`; ignored (false) while another one runs.
    bool fadeToScene(const std::string& scene, Color color, float speed);
    bool busy() const { return phase_ != Phase::Idle; }
    float alpha() const { return alpha_; }
    Color color() const { return color_; }
    void tick(float dt, World& world);
    /// True when a tick of `dt` would only move the cover's alpha: no
    /// load, no change of phase.
    bool quietFor(float dt) const;

private:
    enum class Phase { Idle, Covering, Loading, Uncovering };
    Phase phase_ = Phase::Idle;
    std::string scene_;
    Color color_{0, 0, 0, 1};
    float speed_ = 2;
    float alpha_ = 0;
};

/// Plays sounds through the platform and remembers what was played.
class AudioService {
public:
    void setDevice(IAudio* device) { device_ = device; }
    /// Plays "Sounds/NAME" (or a bare NAME) once.
    void play(const std::string& path);
    /// Names played since the last mark.
    const std::vector<std::string>& playedSinceMark() const { return sinceMark_; }
    void mark() { sinceMark_.clear(); }
    const std::vector<std::string>& allPlayed() const { return all_; }

private:
    IAudio* device_ = nullptr;
    std::vector<std::string> sinceMark_, all_;
};

class Engine {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    /// Design space: 720 x 1152 units, the orthographic size 576.
    static constexpr float kDesignWidth = 720, kDesignHeight = 1152;

    Engine(IRenderer* renderer, IAudio* audio, IEventSource* events);
    ~Engine();
    static Engine& get();
    static Engine* tryGet();

    World& world() { return *world_; }
    /// False while the engine is going away and its world is being dropped.
    bool hasWorld() const { return world_ != nullptr; }
    TweenRunner& tweens() { return tweens_; }
    Timers& timers() { return timers_; }
    Input& input() { return input_; }
    AudioService& audio() { return audio_; }
    SceneFader& fader() { return fader_; }
    IRenderer* renderer() { return renderer_; }

    /// Runs one frame of exactly kFrameTime. Without `pollEvents` the frame
    /// reads no platform events (they wait for a later frame): a window
    /// catching up on frames it slept through reads input on the last one.
    void step(bool pollEvents = true);
    /// True when no tween, delayed call, fade or scene load is under way, no
    /// pointer is held and the app is in the foreground: until input comes,
    /// frames would only advance the clock (the game may be busy on its own).
    bool nothingScheduled() const;
    /// Runs up to `most` frames that only count down, at a fraction of a
    /// frame's cost: the clock, the tweens' values, the delayed calls'
    /// countdowns and the fade's alpha move on exactly as step() moves them,
    /// and nothing else runs. A frame is skipped so only while the last
    /// step() fired nothing and asked for nothing (wake: no alarm due, no
    /// counting), no tap, start, destroy or scene load waits, and no tween,
    /// delayed call or fade would start, end or call anything. Returns how
    /// many ran; the frame where something happens is left to step().
    ///
    /// Skips nothing on its first call: step() watches for quiet frames only
    /// once it has been called (a window never calls it, and pays nothing).
    /// The caller clears the wake alarm before each step(), as the window
    /// loop does. Polls no platform events: for headless runs, which have
    /// none. The game scene's tap-ring clock, which only drawing reads, does
    /// not move in skipped frames.
    long skipQuietFrames(long most);
    /// The frame as it would be drawn now, without drawing it. Pictures not
    /// yet loaded are measured (loaded) one a call unless `loadAll`; the ones
    /// left out mark the list deferred.
    DrawList buildDrawList(bool loadAll = false);
    /// Draws the current frame if anything on screen changed since the last
    /// draw (or always, when forced, loading every picture). True when a
    /// frame was drawn.
    bool render(bool force = false);
    uint64_t framesDrawn() const { return framesDrawn_; }

    uint64_t frameCount() const { return frame_; }
    /// Seconds of game clock since start-up.
    double time() const { return time_; }
    double timeSinceSceneLoad() const { return time_ - sceneLoadTime_; }
    float deltaTime() const { return kFrameTime; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    int targetFrameRate() const { return targetFps_; }

    /// The back key quits the application when set.
    void setQuitOnBack(bool on) { quitOnBack_ = on; }
    /// While held (a count), the back key does nothing at all: a modal
    /// window that only its own button closes takes it.
    void holdBackKey() { ++backHolds_; }
    void releaseBackKey() {
        if (backHolds_ > 0) --backHolds_;
    }
    bool backKeyHeld() const { return backHolds_ > 0; }
    /// While any is added, the back key calls the latest one instead of
    /// quitting, as a phone's back button closes what covers the game. A held
    /// back key still does nothing. Returns an id for removeBackHandler.
    int addBackHandler(std::function<void()> fn);
    void removeBackHandler(int id);
    /// What the platform's back key does, also for scripts and tests that
    /// have no key to press.
    void pressBack();

    /// The desktop's Escape key, where a leave question is set: a back
    /// handler (what covers the game) first, else the latest Escape
    /// responder that closes something, else the leave question. Without a
    /// leave question (a phone) it is the back key. A held back key holds it too.
    void pressEscape();
    /// A responder closes what it has open on top and returns true, or
    /// returns false when nothing of its own is open. Returns an id for
    /// removeEscapeResponder.
    int addEscapeResponder(std::function<bool()> closeTop);
    void removeEscapeResponder(int id);
    /// What Escape does with nothing open: asks before the game ends.
    /// Empty (the default) keeps Escape the back key.
    void setLeaveQuestion(std::function<void()> ask) { leaveQuestion_ = std::move(ask); }
    /// Hears each Escape key the platform sends, before it is acted on
    /// (a session recorder); not the calls of pressEscape from scripts.
    std::function<void()> escapeObserver;

    /// Draws the frame being built once its work is done and writes it as a
    /// PNG to the full path `file` (a failure is logged; the file is then missing).
    void captureAtEndOfFrame(const std::string& file) { captures_.push_back(file); }
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    bool inBackground() const { return background_; }

    /// While held, only the kept objects (the services and whatever a
    /// platform shows above every scene) start and tick and take taps; the
    /// scenes, tweens, delayed calls and the fade wait, as a phone pauses an
    /// app under another's full-screen view. The frame clock runs on, and the
    /// game's sound is paused until the last hold goes. A count: each hold is
    /// released once.
    void holdGame();
    void releaseGame();
    bool gameHeld() const { return held_ > 0; }

    /// The camera of the active scene (its first active Camera), or null.
    Camera* mainCamera() const;
    float orthographicSize() const;
    /// Design (world) point <-> screen pixel, through the main camera.
    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screen) const;

    /// Calls `fn` whenever the renderer's output size has changed, checked at
    /// the start of every frame before any tap is mapped, so a tap arriving
    /// with a resize already lands through the new transform. Returns an id
    /// for removeScreenResizeListener; listeners run in the order added.
    int addScreenResizeListener(std::function<void()> fn);
    void removeScreenResizeListener(int id);

    /// True while step() runs: what a handler, tick, tween, timer or scene
    /// load changes now is part of this frame's work.
    bool inFrame() const { return inFrame_; }
    /// Calls `fn` at the end of every frame, after all of its work (handlers,
    /// ticks, tweens and timers, the fade, destroys and scene loads): the game
    /// is at rest for that frame. Not called when the engine goes away
    /// mid-frame. Returns an id for removeFrameEndListener.
    int addFrameEndListener(std::function<void()> fn);
    void removeFrameEndListener(int id);

private:
    void handleEvents();
    void runFrame(bool pollEvents);
    /// Whether the next frame's tweens, delayed calls, fade, input and
    /// scene work would fire nothing.
    bool nextFrameQuiet() const;
    void noticeResize();
    void updateSoundPause();
    IRenderer* renderer_;
    IAudio* audioDevice_;
    IEventSource* events_;
    std::unique_ptr<World> world_;
    TweenRunner tweens_;
    Timers timers_;
    Input input_;
    AudioService audio_;
    SceneFader fader_;
    uint64_t frame_ = 0;
    double time_ = 0;
    double sceneLoadTime_ = 0;
    Scene* lastActive_ = nullptr;
    std::string lastActiveName_;
    int targetFps_ = 60;
    bool quitOnBack_ = false;
    int backHolds_ = 0;
    std::vector<std::string> captures_;
    bool quit_ = false;
    bool background_ = false;
    int held_ = 0;
    bool soundPaused_ = false;
    std::vector<std::pair<int, std::function<void()>>> backHandlers_;
    int nextBackHandler_ = 1;
    std::vector<std::pair<int, std::function<bool()>>> escapeResponders_;
    std::function<void()> leaveQuestion_;
    uint64_t lastSignature_ = 0;
    int lastOutputW_ = -1, lastOutputH_ = -1;
    std::vector<std::pair<int, std::function<void()>>> resizeListeners_;
    int nextResizeListener_ = 1;
    std::vector<std::pair<int, std::function<void()>>> frameEndListeners_;
    int nextFrameEndListener_ = 1;
    bool inFrame_ = false;
    bool skipping_ = false;        // skipQuietFrames has been called: step() watches for quiet
    bool lastFrameQuiet_ = false;  // the last step() fired nothing of its own
    uint64_t framesDrawn_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace kel
