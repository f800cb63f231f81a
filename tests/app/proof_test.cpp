// The whole path of a frame, proved on a small scene of the tests' own: the
// real drive-script runner taps a button, a tween and delayed calls run, a
// fade changes the scene, and the frames it writes are real pictures of the
// requested size. Two runs of the same script dump the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/FolderFileSystem.h"
#include "app/DriveScript.h"
#include "app/Options.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Tween.h"
#include "platform/sdl/SdlPlatform.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

/// The proof scene's one script: a tap fades the hint out, shows the key a
/// moment later, and later still fades to the next scene.
class ProofDirector : public Component {
public:
    const char* typeName() const override { return "ProofDirector"; }
    void describe(Fields& f) override {
        f.add("hint", hint);
        f.add("key", key);
        f.add("nextScene", nextScene);
        f.add("fadeSpeed", fadeSpeed);
    }
    void methods(Methods& m) override {
        m.add("begin", [this](const CallArg&) { begin(); });
    }

    ObjRef hint, key;
    std::string nextScene;
    float fadeSpeed = 2;

private:
    void begin() {
        if (begun_) return;  // a second tap changes nothing
        begun_ = true;
        if (GameObject* h = hint.get())
            if (auto* group = h->getComponent<CanvasGroup>())
                tween::floatTo(
                    h, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0, 0.5f);
        Timers& timers = Engine::get().timers();
        timers.delay(gameObject(), 0.6f, [this] {
            if (GameObject* k = key.get()) k->setActive(true);
        });
        timers.delay(gameObject(), 1.2f, [this] {
            Engine::get().fader().fadeToScene(nextScene, Color{0, 0, 0, 1}, fadeSpeed);
        });
    }
    bool begun_ = false;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // The pixel under a design point (origin at the centre, y up, 1152 units high).
    const uint8_t* atDesign(float x, float y) const {
        float s = float(h) / 1152.0f;
        int px = std::clamp(int(float(w) / 2 + x * s), 0, w - 1);
        int py = std::clamp(int(float(h) / 2 - y * s), 0, h - 1);
        return &rgba[(size_t(py) * size_t(w) + size_t(px)) * 4];
    }
    // Bright pixels (text ink) in a design rectangle around a centre.
    int brightIn(float cx, float cy, float bw, float bh) const {
        int n = 0;
        for (float y = cy - bh / 2; y < cy + bh / 2; y += 1152.0f / float(h))
            for (float x = cx - bw / 2; x < cx + bw / 2; x += 1152.0f / float(h)) {
                const uint8_t* p = atDesign(x, y);
                n += p[0] > 200 && p[1] > 200;  // white and pale yellow ink; no background is that light
            }
        return n;
    }
};

std::string rgbText(const uint8_t* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}
bool near(const uint8_t* p, int r, int g, int b, int tol = 12) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

class ProofSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponent<ProofDirector>("ProofDirector");
        files::useFolders(KEL_SOURCE_DIR "/tests/data/proof");
        work_ = fs::temp_directory_path() / ("kel_proof_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    /// Runs the proof script in its own folder; the exit status, with the
    /// runner's complaints in `said`.
    int run(const std::string& name, int w = 0, int h = 0) {
        fs::path dir = work_ / name;
        fs::create_directories(dir);
        app::Options o;
        o.mode = app::Options::Mode::Script;
        o.offline = true;  // no test asks the network anything but a server of its own
        o.scriptFile = KEL_SOURCE_DIR "/tests/data/proof/proof.drive";
        o.dataDir = (dir / "data").string();
        o.headless = true;
        o.lang = "ja";
        o.width = w;
        o.height = h;
        fs::path before = fs::current_path();
        fs::current_path(dir);  // the script names its files relative to where it runs
        ::testing::internal::CaptureStderr();
        int rc = app::runDriveScript(o);
        said = ::testing::internal::GetCapturedStderr();
        fs::current_path(before);
        return rc;
    }
    Picture picture(const std::string& run, const std::string& file) {
        Picture p;
        EXPECT_TRUE(readPicturePixels((work_ / run / file).string(), p.w, p.h, p.rgba)) << run << "/" << file;
        return p;
    }
    std::string text(const std::string& run, const std::string& file) {
        std::ifstream in(work_ / run / file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // What the two scenes must show, at any frame size.
    void checkFrames(const std::string& run, int w, int h) {
        SCOPED_TRACE(run);
        Picture title = picture(run, "title.png");
        ASSERT_EQ(title.w, w);
        ASSERT_EQ(title.h, h);
        const uint8_t* floor = title.atDesign(-340, -560);
        EXPECT_TRUE(near(floor, 41, 43, 51)) << "background " << rgbText(floor);
        const uint8_t* door = title.atDesign(-130, 300);  // the door's steel frame
        EXPECT_TRUE(near(door, 0x8a, 0x8f, 0x96)) << "door " << rgbText(door);
        const uint8_t* button = title.atDesign(-160, -370);
        EXPECT_TRUE(near(button, 199, 115, 46)) << "button " << rgbText(button);
        // The Japanese greeting left ink in its box, and none above it.
        EXPECT_GT(title.brightIn(0, 480, 660, 70), 40 * w / 720) << "greeting";
        EXPECT_EQ(title.brightIn(0, 545, 660, 40), 0);

        Picture key = picture(run, "key.png");  // the delayed call's work, on screen
        const uint8_t* ring = key.atDesign(-50, -50);
        EXPECT_TRUE(near(ring, 0xe3, 0xb3, 0x41)) << "key " << rgbText(ring);
        EXPECT_EQ(key.brightIn(0, -230, 560, 50), 0) << "the hint has faded out";
        EXPECT_GT(title.brightIn(0, -230, 560, 50), 0) << "the hint was there before";

        Picture second = picture(run, "second.png");
        ASSERT_EQ(second.w, w);
        ASSERT_EQ(second.h, h);
        const uint8_t* sky = second.atDesign(-90, 200);  // uncovered: the window's sky, not the fade's black
        EXPECT_TRUE(near(sky, 0x7f, 0xc4, 0xe8)) << "sky " << rgbText(sky);
        EXPECT_GT(second.brightIn(0, -160, 620, 130), 40 * w / 720) << "farewell";
    }

    fs::path work_;
    std::string said;
};

TEST_F(ProofSceneTest, ScriptPlaysToTheEndAndDrawsBothScenes) {
    ASSERT_EQ(run("first"), 0) << said;
    checkFrames("first", 720, 1152);

    Json dump = Json::parse(text("first", "proof.json"));
    EXPECT_EQ(dump["scene"], "SecondScene");
    bool farewell = false;
    for (auto& o : dump["objects"]) {
        EXPECT_NE(o["name"], "Door");
        if (o["name"] == "Farewell") {
            farewell = true;
            EXPECT_EQ(o["visible"], true);
            EXPECT_EQ(o["components"]["Text"]["text"], "外の空気だ。\n第二の場面");
        }
    }
    EXPECT_TRUE(farewell);

    // The same script on a fresh folder gives the same game, frame for frame.
    ASSERT_EQ(run("again"), 0) << said;
    EXPECT_EQ(text("first", "proof.json"), text("again", "proof.json"));
}

TEST_F(ProofSceneTest, FramesFollowTheRequestedSize) {
    ASSERT_EQ(run("small", 360, 576), 0) << said;
    checkFrames("small", 360, 576);
}

}  // namespace
}  // namespace kel
