// Kelvarro in a browser: the same game and drive scripts as the desktop,
// on the page's canvas. The page calls main once its font and pictures are
// ready; the game then runs on the browser's animation frames in fixed
// 1/60 s steps, or plays a drive script through and tells the page its exit
// status.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/DriveInput.h"
#include "app/DriveScript.h"
#include "app/GameProbe.h"
#include "app/Options.h"
#include "app/Platforms.h"
#include "app/SaveTool.h"
#include "app/Session.h"
#include "app/Startup.h"
#include "engine/Builtins.h"
#include "engine/Json.h"
#include "engine/Wake.h"
#include "engine/backend/Http.h"
#include "platform/web/WebPlatform.h"
#include "state/Enums.h"

namespace {

using namespace kel;
using namespace kel::app;

// The longest a still page sleeps with nothing due: it bounds the frames
// caught up on waking, as on the desktop.
constexpr double kLongestSleep = 2.0;

struct Play {
    Options options;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Session> session;
    double last = 0, owed = 0;
    bool asleep = false;
    int quietFrames = 0;
};
Play* play = nullptr;

void endPlay() {
    web::stopFrames();
    play->session->quit();
    play->session.reset();
    web::reportExit(0);
}

// One animation frame: as many fixed steps as real time asks (a few at
// most, so a stalled tab does not snowball), then a draw if anything changed.
void animationFrame() {
    if (!play || !play->session) return;
    Engine& eng = play->session->engine();
    double now = play->platform->clock()->now();
    play->owed += now - play->last;
    play->last = now;
    if (eng.inBackground()) play->owed = 0;  // the clock stands still
    // Woken from a sleep, the game catches up by every frame it slept
    // through, reading the input on the last, as the desktop's loop does.
    const bool woke = play->asleep;
    play->asleep = false;
    const long due = static_cast<long>(play->owed / Engine::kFrameTime);
    const long run = woke ? due : std::min(due, 4L);
    for (long i = 0; i < run; ++i) {
        wake::clear();  // what the last frame run asks for is what counts
        eng.step(!woke || i + 1 == run);
    }
    play->owed -= double(run) * Engine::kFrameTime;
    if (!woke && run == 4) play->owed = 0;
    if (run == 0 && eng.inBackground()) eng.step();  // still drain events to notice the return
    if (eng.quitRequested()) return endPlay();
    const bool drawn = eng.render(web::picturesArrived());
    // Quiet over two passes that ran frames, as on the desktop: the page
    // asks for no animation frame until input or the game's next alarm.
    if (drawn || !eng.nothingScheduled() || httpClient().busy() || eng.inBackground()) {
        play->quietFrames = 0;
    } else if (run > 0 && ++play->quietFrames >= 2) {
        const double until = wake::next() - eng.time() + Engine::kFrameTime - play->owed;
        const double sleepFor = std::min(kLongestSleep, until);
        if (sleepFor >= Engine::kFrameTime) {
            play->quietFrames = 0;
            play->asleep = true;
            web::sleepFrames(sleepFor);
        }
    }
}

}  // namespace

// One animation frame of the page (web::startFrames calls it).
extern "C" EMSCRIPTEN_KEEPALIVE void kel_web_frame() { animationFrame(); }

// The page calls this when it is hidden or shown: a hidden page gets no
// animation frames, so the change is handed to the game at once.
extern "C" EMSCRIPTEN_KEEPALIVE void kel_web_pump() {
    if (!play || !play->session) return;
    play->session->engine().step();
    play->last = play->platform->clock()->now();
    play->owed = 0;
}

// What a test of the page reads of the running game: the drive script's
// dump without the objects' fields, whether the page is hidden and its
// sound paused, where each active object's tap lands (design units), so it
// can be tapped, and the items by name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kel_web_state() {
    static std::string text;
    Json j = Json::object();
    if (play && play->session) {
        Engine& eng = play->session->engine();
        j = probe::stateDump(eng, false);
        j["background"] = eng.inBackground();
        j["soundPaused"] = web::audioPaused();
        j["objects"] = probe::tapPoints(eng);
        Json names = Json::array();
        if (auto items = probe::items())
            for (int i : *items) names.push_back(itemName(i));
        j["itemNames"] = std::move(names);
    }
    text = j.dump();
    return text.c_str();
}

// Where a tap on a drive script's target lands on the canvas, in canvas
// pixels: "[x, y]", or "null" when no active object matches. Targets as a
// drive script names them: an OBJ_ID name, "slot K", "xy X Y", "@handler",
// "Type.field" or an object's name; a test of the page replays a script
// with real taps through it. "pending" answers whether the game still has
// work of its own, as a script's idle waits for.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kel_web_target(const char* target) {
    static std::string text;
    text = "null";
    if (!play || !play->session) return text.c_str();
    Engine& eng = play->session->engine();
    std::string want = target ? target : "";
    if (want == "pending") return (text = pendingWork(eng) ? "true" : "false").c_str();
    GameObject* found = nullptr;
    auto handles = [&](GameObject* o, const std::string& method) {
        auto has = [&](const std::vector<Handler>& hs) {
            for (auto& h : hs)
                if (h.method == method) return true;
            return false;
        };
        auto* t = o->getComponent<TapTrigger>();
        auto* b = o->getComponent<Button>();
        return (t && (has(t->onTap) || has(t->onPress) || has(t->onRelease))) || (b && has(b->onClick));
    };
    size_t dot = want.find('.');
    if (want.rfind("xy ", 0) == 0) {
        float x = 0, y = 0;
        if (std::sscanf(want.c_str() + 3, "%f %f", &x, &y) != 2) return text.c_str();
        Vec2 at = eng.worldToScreen(Vec3{x, y, 0});
        return (text = Json::array({at.x, at.y}).dump()).c_str();
    }
    if (want.rfind("OBJ_", 0) == 0) {
        found = probe::escapeObject(want);
    } else if (want.rfind("slot ", 0) == 0) {
        found = probe::slot(std::atoi(want.c_str() + 5));
    } else if (!want.empty() && want[0] == '@') {
        eng.world().forEachObject([&](GameObject* o) {
            if (!found && o->activeInHierarchy() && handles(o, want.substr(1))) found = o;
        });
    } else if (dot != std::string::npos && dot > 0 && std::isupper(static_cast<unsigned char>(want[0]))) {
        std::string type = want.substr(0, dot), field = want.substr(dot + 1);
        eng.world().forEachObject([&](GameObject* o) {
            if (found || !o->activeInHierarchy()) return;
            for (auto& c : o->components()) {
                if (type != c->typeName()) continue;
                Fields f;
                c->describe(f);
                if (const Fields::Entry* e = f.find(field); e && e->refSlot) found = e->refSlot->get();
                return;
            }
        });
    } else {
        eng.world().forEachObject([&](GameObject* o) {
            if (!found && o->activeInHierarchy() && (o->name() == want || o->templateName() == want)) found = o;
        });
    }
    if (!found || !found->activeInHierarchy()) return text.c_str();
    Vec2 at = eng.worldToScreen(tapPoint(found));
    text = Json::array({at.x, at.y}).dump();
    return text.c_str();
}

// Draws the current frame again whether or not anything changed: the page's
// benchmark times whole frames with it.
extern "C" EMSCRIPTEN_KEEPALIVE void kel_web_draw() {
    if (play && play->session) play->session->engine().render(true);
}

int main(int argc, char** argv) {
    Options opt;
    StartHost host;
    host.defaultDataDir = "default";
    host.useFiles = [](const std::string& dataDir) { web::useBrowserFiles("/assets", dataDir); };
    host.beforeGame = [](const Options& o) -> std::optional<int> {
        // The page fetched the progress to start from (a tester's save file).
        if (web::pageParam("save").empty()) return std::nullopt;
        if (int w = writeSave(o.dataDir, "/run/save.json"); w != 0) return w;
        return std::nullopt;
    };
    if (auto done = startUp(argc, argv, host, opt)) {
        web::reportExit(*done);
        return *done;
    }
    if (opt.mode == Options::Mode::Script) {
        const int rc = runDriveScript(opt);
        web::reportExit(rc);
        return rc;
    }
    play = new Play;
    play->options = opt;
    play->platform = makePlatform(opt, false);
    play->session = std::make_unique<Session>(play->options, play->platform->renderer(),
                                              play->platform->audio(), play->platform->events());
    if (!play->session->start()) {
        std::cerr << "kelvarro: the first scene could not be loaded\n";
        web::reportExit(1);
        return 1;
    }
    play->last = play->platform->clock()->now();
    web::startFrames();
    return 0;
}
