// The desktop device services: which addresses reach the browser, the
// language answer, the installed-apps list and the pictures folder copy
// that never overwrites a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "engine/DeviceNames.h"
#include "engine/Log.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/PageOpener.h"
#include "platform/sdl/SdlDesktop.h"

namespace kel::desktop {
namespace {
namespace fs = std::filesystem;

// Base configuration for the tests that need no real page opening. Addresses are still recorded,
// so lastOpenedUrl() can be checked while no browser starts.
DesktopConfig recordingOnly() {
    DesktopConfig c;
    c.openPages = false;  // never start a browser from a test
    return c;
}

// Searches the whole buffered log for a substring, so a line left by an earlier step would also
// match. Tests that reuse a phrase call log::clear() before the action they check.
bool loggedContains(const std::string& text) {
    for (auto& l : log::lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(DesktopDevice, OnlyPlainHttpsAddressesAreLetThrough) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://apps.kelvarro.test/privacy", true},
        {"HTTPS://apps.kelvarro.test/link/a.html", true},
        {"https://store.test/store/apps/developer?id=Quillmere", true},
        {"http://apps.kelvarro.test/privacy", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///nohost", false},
        {"https://a.test/x y", false},
        {"https://a.test/\n--flag", false},
        {"", false},
        {"ftp://a.test/", false},
    };
    for (const Case& c : cases) {
        // A new device for each row keeps lastOpenedUrl() empty at the start; a shared one would
        // still hold the address of an earlier accepted row.
        DesktopDevice d(recordingOnly());
        log::clear();
        d.openUrl(c.url);
        if (c.opened) {
            // The address must come back exactly as given: the upper-case scheme is accepted but
            // not rewritten.
            EXPECT_EQ(c.url, d.lastOpenedUrl());
        } else {
            EXPECT_EQ("", d.lastOpenedUrl()) << c.url;
            EXPECT_TRUE(loggedContains("only https addresses are opened")) << c.url;
        }
    }
}

TEST(DesktopDevice, LanguageOverrideAndLocaleCodes) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"ja", "Japanese"},   {"ja_JP.UTF-8", "Japanese"},
                 {"JA", "Japanese"},   {"en", "English"},
                 {"en_US", "English"}, {"zh", "Chinese"},
                 {"zh_TW", "Chinese"}, {"ko", "Korean"},
                 {"C", "Unknown"},     {"", ""}};
    // Only the language part of a code counts, in either case: "ja_JP.UTF-8" and "JA" both give
    // "Japanese". A code with no known language gives "Unknown", while an empty code stays empty,
    // so callers can tell the two apart.
    for (const Case& c : cases) EXPECT_EQ(c.name, languageName(c.code)) << c.code;

    // The override uses the same names as languageName(), and two devices with different overrides
    // show that the machine's own locale plays no part.
    DesktopConfig ja = recordingOnly(), en = recordingOnly();
    ja.lang = "ja";
    en.lang = "en";
    EXPECT_EQ("Japanese", DesktopDevice(ja).systemLanguage());
    EXPECT_EQ("English", DesktopDevice(en).systemLanguage());
}

// With no --lang the language is the system's first preferred locale.
TEST(DesktopDevice, TheSystemLocaleDecidesWithoutAnOverride) {
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::string>> kept;
    // The values are copied into strings before any setenv call, since the pointer from getenv may
    // stop being valid once the environment changes. Variables that were not set are left out of
    // the list.
    for (const char* v : vars)
        if (const char* old = std::getenv(v)) kept.emplace_back(v, old);
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {{"ja_JP.UTF-8", "Japanese"}, {"zh_CN.UTF-8", "Chinese"}, {"en_GB.UTF-8", "English"}};
    for (const Case& c : cases) {
        // All four variables get the same value, so the result does not depend on which of them
        // the locale lookup reads first.
        for (const char* v : vars) ::setenv(v, c.locale, 1);
        DesktopConfig config = recordingOnly();
        config.hooks.preferredLanguage = sdldesktop::preferredLanguage;  // as the game gives it
        EXPECT_EQ(c.name, DesktopDevice(config).systemLanguage()) << c.locale;
    }
    // Clearing all four before restoring the kept ones leaves a variable that was unset at the
    // start unset again, instead of holding the last test locale.
    for (const char* v : vars) ::unsetenv(v);
    for (auto& [k, v] : kept) ::setenv(k.c_str(), v.c_str(), 1);
}

TEST(DesktopDevice, InstalledIsAnExactCaseSensitiveMatch) {
    DesktopConfig c = recordingOnly();
    // The input mixes a Windows line end, a blank line, padding spaces and a last line with no
    // newline. Three names must remain, trimmed, in their order and with their case kept.
    c.installed = parseInstalledList("studio.kelvarro.other\r\n\n  com.Maker.Game  \nlast.one");
    ASSERT_EQ((std::vector<std::string>{"studio.kelvarro.other", "com.Maker.Game", "last.one"}), c.installed);
    DesktopDevice d(c);
    struct Case {
        const char* name;
        bool installed;
    } cases[] = {{"studio.kelvarro.other", true},
                 {"com.Maker.Game", true},
                 {"last.one", true},
                 {"com.maker.game", false},
                 {"studio.kelvarro", false},
                 {"", false},
                 {" last.one", false}};
    // Trimming belongs to the parser alone: " last.one" with its leading space is not found, nor
    // is the prefix "studio.kelvarro" of a listed name. The empty name is never installed.
    for (const Case& k : cases) EXPECT_EQ(k.installed, d.isInstalled(k.name)) << '"' << k.name << '"';
    EXPECT_FALSE(DesktopDevice(recordingOnly()).isInstalled("last.one")) << "an empty list has nothing";
}

TEST(DesktopDevice, OfflineMeansNoNetworkAndNoStoreAnswersReview) {
    DesktopConfig c = recordingOnly();
    EXPECT_TRUE(DesktopDevice(c).networkReachable());
    c.offline = true;
    DesktopDevice d(c);
    EXPECT_FALSE(d.networkReachable());
    // The review request has its final answer straight away, with no polling in between, so a
    // caller waiting on it cannot get stuck.
    d.requestReviewFlow();
    EXPECT_EQ(DeviceTask::Failed, d.reviewRequest()) << "no store on a desktop";
    EXPECT_FALSE(d.showNativeDialog("x")) << "the game draws its own dialog";
}

// Gives each test an empty folder of its own holding one small source picture. The content is
// plain text, because these tests compare bytes and never decode an image.
class PicturesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the removal below
        // clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("kel-device-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        shot = (root / "image.png").string();
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the test body copies them.
        std::ofstream(shot, std::ios::binary) << "first";
    }
    void TearDown() override { fs::remove_all(root); }
    // Returns an empty string when the file cannot be opened, so a missing copy shows up as a
    // failed comparison and not as an exception.
    static std::string read(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
    std::string shot;
};

TEST_F(PicturesFolder, CopiesNeverOverwriteAndTheFolderIsMade) {
    // Neither "made" nor "Pictures" exists yet, so the first copy has to create both levels.
    std::string folder = (root / "made" / "Pictures").string();
    std::string a = savePictureCopy(shot, folder, "kelvarro");
    // Changing the source between the two copies makes them distinguishable: had the second call
    // reused the first name, reading a would give "second".
    std::ofstream(shot, std::ios::binary | std::ios::trunc) << "second";
    std::string b = savePictureCopy(shot, folder, "kelvarro");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    // rfind with position 0 can match only at the very start, so a result of 0 means the name
    // begins with "kelvarro-"; otherwise it is npos.
    EXPECT_EQ(0u, fs::path(a).filename().string().rfind("kelvarro-", 0));
    EXPECT_EQ(".png", fs::path(b).extension().string());
    EXPECT_EQ("first", read(a)) << "the first picture is kept as it was";
    EXPECT_EQ("second", read(b));
}

TEST_F(PicturesFolder, ShareSavesThePictureAndMissingOnesShareTextOnly) {
    DesktopConfig c = recordingOnly();
    c.picturesDir = (root / "pics").string();
    DesktopDevice d(c);
    // Sharing here means saving a copy of the picture and keeping the text; the receipt tells the
    // game which of these happened so it can inform the player.
    d.share("Kelvarro\n", "", shot);
    IDevice::ShareReceipt r = d.lastShareReceipt();
    EXPECT_TRUE(r.needsNotice);
    EXPECT_EQ("first", read(r.savedPicture));
    EXPECT_FALSE(r.textCopied) << "no window, no clipboard";
    EXPECT_EQ("Kelvarro\n", d.lastShareText());

    log::clear();
    // A missing picture does not stop the share, but the new receipt must not carry over the saved
    // path of the previous one.
    d.share("again", "", (root / "missing.png").string());
    EXPECT_TRUE(d.lastShareReceipt().savedPicture.empty());
    EXPECT_TRUE(loggedContains("is missing"));
    // The one file is the copy from the first share; the failed one must not leave an empty or
    // partial file behind.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(c.picturesDir), fs::directory_iterator{}));
}

TEST(DesktopDevice, PicturesFolderFromTheEnvironment) {
    const char* oldX = std::getenv("XDG_PICTURES_DIR");
    const char* oldH = std::getenv("HOME");
    // Copies are taken before the environment changes; after that oldX and oldH serve only as
    // flags for whether each variable was set.
    std::string keepX = oldX ? oldX : "", keepH = oldH ? oldH : "";
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_PICTURES_DIR", "/tmp/shots", 1);
    // The order of choice is the folder given by the caller, then XDG_PICTURES_DIR if it is
    // absolute, then Pictures under HOME.
    EXPECT_EQ("/tmp/shots", picturesFolder(""));
    EXPECT_EQ("/given", picturesFolder("/given"));
    ::setenv("XDG_PICTURES_DIR", "relative/shots", 1);
    EXPECT_EQ("/home/player/Pictures", picturesFolder("")) << "a relative folder is not trusted";
    ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ("/home/player/Pictures", picturesFolder(""));
    // XDG_PICTURES_DIR was just removed, so it needs restoring only if it existed. HOME still
    // holds the test value and needs both branches.
    if (oldX) ::setenv("XDG_PICTURES_DIR", keepX.c_str(), 1);
    if (oldH)
        ::setenv("HOME", keepH.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace kel::desktop

namespace kel::desktop {
namespace {

// A page no browser took: told once, with the address on the clipboard
// where a window owns one; an opener that ends well is no failure.
TEST(DesktopDevice, APageNoBrowserTookIsToldWithTheAddressCopied) {
    std::vector<std::string> later;  // what the opener reports on the next poll
    std::string copied;
    // Builds on a plain DesktopConfig and not on recordingOnly(), because opening must be
    // attempted here; the hooks supply the answers that a browser and a clipboard would give.
    auto config = [&](bool window, bool starts) {
        DesktopConfig c;
        c.window = window;
        // starts is captured by value since the hook is called after this lambda has returned and
        // its parameters are gone.
        c.hooks.openPage = [starts](const std::string&, std::string& why) {
            if (!starts) why = "cannot start xdg-open";
            return starts;
        };
        // The exchange hands the list over and empties it in one step, so a failure is reported
        // once and pagesPending turns false afterwards.
        c.hooks.pageFailures = [&] { return std::exchange(later, {}); };
        c.hooks.pagesPending = [&] { return !later.empty(); };
        c.hooks.copyText = [&](const std::string& text, std::string&) {
            copied = text;
            return true;
        };
        return c;
    };
    const std::string url = "https://apps.kelvarro.test/privacy";
    struct Case {
        bool window, starts, failsLater, told, copies;
    } cases[] = {
        {true, false, false, true, true},    // no opener at all
        {true, true, true, true, true},      // the opener found no browser
        {true, true, false, false, false},   // a browser took it
        {false, false, false, true, false},  // no window: nothing to own a clipboard
    };
    for (const Case& c : cases) {
        copied.clear();
        DesktopDevice d(config(c.window, c.starts));
        d.openUrl(url);
        if (c.failsLater) {
            EXPECT_FALSE(d.takePageFailure()) << "not known before the opener ends";
            // Plays the opener ending without a browser: the start succeeded, and the failure only
            // becomes visible on a later poll.
            later = {url};
            EXPECT_TRUE(d.pagesPending());
        }
        std::optional<IDevice::PageFailure> f = d.takePageFailure();
        // The assertion stops the test on a mismatch; the three flags in the message identify the
        // row.
        ASSERT_EQ(c.told, f.has_value()) << c.window << c.starts << c.failsLater;
        if (f) {
            EXPECT_EQ(url, f->url);
            EXPECT_EQ(c.copies, f->addressCopied);
        }
        EXPECT_EQ(c.copies ? url : "", copied);
        EXPECT_FALSE(d.takePageFailure()) << "told once";
        EXPECT_FALSE(d.pagesPending());
    }
}

// The opener program's exit is the answer: a real child process each.
TEST(PageOpener, TheOpenersExitTellsWhetherThePageWasTaken) {
    // Collects failures until nothing is pending, for about 2 s at most (400 rounds of 5 ms), so a
    // hanging child cannot block the test run.
    auto settle = [](PageOpener& o) {
        std::vector<std::string> all;
        for (int i = 0; i < 400 && o.pending(); ++i) {
            for (auto& u : o.failures()) all.push_back(u);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more collection after the loop, because the last child may have ended between the
        // previous collection and the pending() check.
        for (auto& u : o.failures()) all.push_back(u);
        return all;
    };
    std::string why;
    PageOpener good("true");
    ASSERT_TRUE(good.open("https://a.test/", why)) << why;
    EXPECT_TRUE(settle(good).empty());

    PageOpener bad("false");
    ASSERT_TRUE(bad.open("https://a.test/1", why)) << why;
    // Two children run at once, and each failure must be matched to its own address.
    ASSERT_TRUE(bad.open("https://a.test/2", why)) << why;
    EXPECT_EQ((std::vector<std::string>{"https://a.test/1", "https://a.test/2"}), settle(bad));
    EXPECT_FALSE(bad.pending());

    PageOpener missing("kelvarro-no-such-opener");
    const bool started = missing.open("https://a.test/3", why);
    if (started)  // a C library that tells only through the exit status
        EXPECT_EQ(std::vector<std::string>{"https://a.test/3"}, settle(missing));
    else
        EXPECT_NE(std::string::npos, why.find("kelvarro-no-such-opener"));

    // An opener still running past its patience is taken to have a browser.
    PageOpener slow("false", std::chrono::milliseconds(0));
    ASSERT_TRUE(slow.open("https://a.test/4", why));
    // Leaves time for the child to exit with 1. With a patience of zero the opener has already
    // been given up as successful, so that late failure must not be reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(slow.pending());
    EXPECT_TRUE(slow.failures().empty());
}

}  // namespace
}  // namespace kel::desktop
