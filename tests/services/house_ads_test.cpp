// The house-ad feed: the text scanner read against the XML tree reader, the
// scanner's own rules and its safe forms, and the service's request polling,
// keeping, picking and icon tasks against a scripted HTTP client.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/backend/Http.h"
#include "engine/null/NullRenderer.h"
#include "engine/null/RecordingDevice.h"
#include "platform/files/FolderFileSystem.h"
#include "services/IconAdScript.h"
#include "services/MyEscapeAdManager.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/Settings.h"

namespace kel {
namespace {

// Builds small feeds as text and checks what becomes of them on two levels. The parsing tests hand
// the text straight to parseMyAdPlist and hold the result against a tree reader or a list of
// expected ids. The service tests run the managers in an Engine and World, with an HTTP client
// that answers inside get() through onGet, or later when the test calls answer() or fail() on a
// request kept in sent. Since start() already sends the feed request, device state, folders and
// onGet have to be set before it. After that, answers are taken up as the engine is stepped.
std::string entry(const std::string& id, const std::string& prio, const std::string& ios = "jp.t.x",
                  const std::string& android = "com.t.x", const std::string& name = "名前") {
    // Values go in unescaped, so an odd id such as "../x" or a priority such as "0x10" reaches the
    // parser exactly as typed, and "" makes an element that is there but empty.
    return "<dict><key>id</key><string>" + id + "</string><key>dispname</key><string>" + name +
           "</string><key>dispname_en</key><string>Name " + id + "</string><key>scheme_ios</key><string>" +
           ios + "</string><key>scheme_android</key><string>" + android +
           "</string><key>priority</key><integer>" + prio + "</integer></dict>\n";
}

// One root element around the array, so that pugixml can load the same text the scanner reads.
std::string plist(const std::string& dicts) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n" + dicts +
           "</array>\n</plist>\n";
}

// The second reading that the scanner is held against. A feed that does not load fails the
// expectation here but still goes on to Parse, so this suits well-formed feeds alone; broken ones
// are checked by expected ids instead.
std::vector<AdSettingContainer> treeRead(const std::string& text) {
    pugi::xml_document doc;
    // Values are taken as written, entities and all, as the scanner does.
    EXPECT_TRUE(doc.load_string(text.c_str(), pugi::parse_default & ~pugi::parse_escapes));
    // Parse is given the <plist> element itself, not the document node around it.
    return Parser::Parse(doc.document_element());
}

TEST(HouseAdFeed, ScannerAndTreeReaderAgreeOnWellFormedFeeds) {
    // Differs from entry() in key order, in the line breaks and tabs between elements, and in the
    // blanks inside the integer: " -3 " must still come out as -3.
    const std::string shuffled =
        "<dict>\n\t<key>priority</key>\n\t<integer> -3 </integer>\n\t<key>scheme_android</key>"
        "<string>com.a.b</string>\n\t<key>dispname_en</key><string>Shuffled</string><key>id</key>"
        "<string>shuf</string><key>scheme_ios</key><string>ios.s</string><key>dispname</key>"
        "<string>順不同</string>\n</dict>\n";
    struct Case {
        const char* what;
        std::string feed;
        size_t entries;
    } cases[] = {
        {"one entry", plist(entry("moonlit", "1")), 1},
        {"several, in order", plist(entry("a", "1") + entry("b", "2") + entry("c", "-1") + entry("d", "+4")),
         4},
        {"keys in any order, blanks around", plist(shuffled + entry("z", "0")), 2},
        {"entities stay as written", plist(entry("amp", "1", "a", "b", "月 &amp; 星 &lt;3")), 1},
        {"no entries", plist(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, because parsing also writes to the manager (title and
        // title_en), not just to the returned list.
        MyEscapeAdManager m;
        auto scanned = m.parseMyAdPlist(c.feed);
        auto tree = treeRead(c.feed);
        // Without the count, two readers that both returned nothing would agree and pass.
        EXPECT_EQ(scanned.size(), c.entries);
        // Compares whole vectors, so the order of the entries must match as well as their fields.
        EXPECT_EQ(scanned, tree);
    }
    // Agreement alone would miss a mistake both readers share, so a few values are also checked
    // against literals.
    MyEscapeAdManager m;
    auto amp = m.parseMyAdPlist(plist(entry("amp", "1", "a", "b", "月 &amp; 星")));
    ASSERT_EQ(amp.size(), 1u);
    EXPECT_EQ(amp[0].dispName, "月 &amp; 星");
    auto shuf = m.parseMyAdPlist(plist(shuffled));
    ASSERT_EQ(shuf.size(), 1u);
    EXPECT_EQ(shuf[0].priority, -3);
    EXPECT_EQ(shuf[0].dispName, "順不同");
}

TEST(HouseAdFeed, ScannerKeepsOnlyCompleteSafeEntries) {
    // A dict with the id "title" that lacks the display name, scheme and priority keys. It must be
    // taken as the caption and not be listed as an entry.
    const std::string caption =
        "<dict><key>id</key><string>title</string><key>title</key><string>ほかのゲーム</string>"
        "<key>title_en</key><string>More games</string></dict>\n";
    // Most cases put a good entry beside the bad one, to show that the bad dict is dropped alone.
    // Dicts are numbered from 1 in the log, so the broken first dict is "dict 1". At the edge of
    // 32 bits, 2147483648 is one too many and is dropped, while -2147483648 is the lowest value
    // that fits and is kept.
    struct Case {
        const char* what;
        std::string dicts;
        std::vector<std::string> ids;  // kept, in order
        const char* logLine;           // "" when no line is expected
    } cases[] = {
        {"priority 999 is ignored", entry("a", "999") + entry("b", "1"), {"b"}, ""},
        {"an empty field drops the entry",
         entry("a", "1", "") + entry("b", "1", "x", "") + entry("c", "2"),
         {"c"},
         ""},
        {"an empty id drops the entry", entry("", "1") + entry("c", "2"), {"c"}, ""},
        {"the caption yields no entry", caption + entry("a", "5"), {"a"}, ""},
        {"an id that is a path",
         entry("../x", "1") + entry("ok", "1"),
         {"ok"},
         "id \"../x\" is not a plain name"},
        {"an id with a slash", entry("a/b", "1"), {}, "id \"a/b\" is not a plain name"},
        {"an id with a query", entry("a?b=1", "1"), {}, "is not a plain name"},
        {"an id that ends in ..", entry("a..", "1"), {}, "is not a plain name"},
        {"dots, dashes, underscores are plain", entry("a.b-c_D9", "1"), {"a.b-c_D9"}, ""},
        {"a missing key drops that dict alone",
         "<dict><key>id</key><string>half</string><key>priority</key><integer>1</integer></dict>" +
             entry("b", "1"),
         {"b"},
         "dict 1 left out: a key or its value is missing"},
        {"a missing value element drops that dict alone",
         "<dict><key>id</key><string>v</string><key>dispname</key><key>dispname_en</key><key>scheme_ios</key>"
         "<key>scheme_android</key><key>priority</key><integer>1</integer></dict>" +
             entry("b", "1"),
         {"b"},
         "a key or its value is missing"},
        {"a priority that is not decimal",
         entry("x", "0x10") + entry("y", "1.5") + entry("z", "3"),
         {"z"},
         "priority \"0x10\" is not a decimal integer"},
        {"a value closed before it opens",
         "<dict><key>id</key></string><string>x</string><key>dispname</key><string>a</string></dict>" +
             entry("b", "1"),
         {"b"},
         "dict 1 left out"},
        {"a feed cut short in its last dict", entry("a", "1") + "<dict><key>id</key><string>cut", {"a"}, ""},
        {"no dict at all", "<plist><array></array></plist>", {}, ""},
        {"a priority beyond 32 bits",
         entry("x", "2147483648") + entry("y", "-2147483648"),
         {"y"},
         "is not a decimal integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same wording, so a line left by an earlier case could satisfy a
        // later one.
        log::clear();
        MyEscapeAdManager m;
        std::vector<std::string> ids;
        // The text before <plist> and the missing closing tags make this no valid XML document;
        // the scanner has to find the dicts regardless.
        for (const auto& e : m.parseMyAdPlist("junk before <plist>" + c.dicts)) ids.push_back(e.id);
        EXPECT_EQ(ids, c.ids);
        // The log is searched only for cases that name a line; with "" nothing is asserted about
        // it.
        if (*c.logLine) {
            bool found = false;
            for (const auto& l : log::lines()) found |= l.find(c.logLine) != std::string::npos;
            EXPECT_TRUE(found) << c.logLine;
        }
    }
    // The caption's texts come out through the manager's fields, since the returned list does not
    // carry them.
    MyEscapeAdManager m;
    m.parseMyAdPlist(plist(caption));
    EXPECT_EQ(m.title, "ほかのゲーム");
    EXPECT_EQ(m.title_en, "More games");
}

// ---- the service against a scripted client

class ScriptedRequest : public HttpRequest {
public:
    State state() const override { return state_; }
    const std::string& error() const override { return error_; }
    const std::string& body() const override { return body_; }
    // Only a request in flight can be cancelled; one that was answered or has failed keeps its
    // state, error and body.
    void cancel() override {
        if (state_ != State::InFlight) return;
        state_ = State::Cancelled;
        error_ = "cancelled";
    }
    // Works both inside onGet, before the caller has the request, and later on a request taken
    // from sent.
    void answer(std::string body) {
        state_ = State::Done;
        body_ = std::move(body);
    }
    // The caller picks the state, so one method covers an HTTP error and a network error.
    void fail(State s, std::string why) {
        state_ = s;
        error_ = std::move(why);
    }
    std::string url;
    // Recorded for the test to compare; nothing here counts it down.
    int timeout = 0;
    size_t maxBody = 0;

private:
    // Stays in flight until the test answers or fails it, or the code under test cancels it.
    State state_ = State::InFlight;
    std::string error_, body_;
};

// Sends nothing. It keeps a shared pointer to each request, so a test can still answer or inspect
// one that the code under test has let go.
class ScriptedHttp : public IHttpClient {
public:
    std::shared_ptr<HttpRequest> get(const std::string& url, int timeoutSeconds, size_t maxBody) override {
        auto r = std::make_shared<ScriptedRequest>();
        r->url = url;
        r->timeout = timeoutSeconds;
        r->maxBody = maxBody;
        // Runs before the request is returned, so an answer given here makes the caller receive a
        // request that is already finished. The request is not in sent yet at this point.
        if (onGet) onGet(*r);
        sent.push_back(r);
        return r;
    }
    // Counts the calls and moves nothing forward; states change through the requests themselves.
    void poll() override { ++polls; }
    bool busy() const override {
        for (auto& r : sent)
            if (r->state() == HttpRequest::State::InFlight) return true;
        return false;
    }
    std::function<void(ScriptedRequest&)> onGet;
    // In the order asked: where the feed is obtained, sent[0] is the feed and the icons follow it.
    std::vector<std::shared_ptr<ScriptedRequest>> sent;
    int polls = 0;
};

// The start of a PNG file: signature, then the IHDR chunk with width and height, most significant
// byte first, so 120 becomes 00 00 00 78. Zeros follow in place of the rest and there is no image
// data, which is enough for a reader of the size but not for a decoder.
std::string pngBytes(int w, int h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The explicit length 4 is needed: the literal begins with NUL bytes, and without it the
    // string would be empty.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (int v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
    b += std::string(13, '\0');
    return b;
}

class HouseAdService : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files. feedHost is set after loadSettings so that loading cannot replace it, and the
    // fixed seed makes the random picks repeatable.
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / ("kel-house-ads-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        files::useFolders(KEL_BUILD_DIR "/assets", dataDir.string());
        log::clear();
        loadSettings("", "");
        settings().feedHost = "https://maker.test";
        random::seed(1);
        setDevice(&dev);
        setHttpClient(&http);
        eng = std::make_unique<Engine>(&renderer, nullptr, nullptr);
        registerEngineComponents();
        registerServiceComponents();
    }
    // The engine goes first, while the device and client its components use are still set. The
    // globals are then cleared because they point at members of this fixture.
    void TearDown() override {
        eng.reset();
        setHttpClient(nullptr);
        setDevice(nullptr);
        std::filesystem::remove_all(dataDir);
    }
    // Both components are added before the tree is awakened. When this returns, the feed request
    // has been sent, or the error is set; if onGet answered at once, the answer has been read too.
    MyEscapeAdManager* start() {
        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<MyUtility>();
        managers->addComponent<MyEscapeAdManager>();
        w.awakeTree(managers);
        return MyEscapeAdManager::Instance();
    }
    bool logged(const std::string& text) {
        for (const auto& l : log::lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> ids(const MyEscapeAdManager& m) {
        std::vector<std::string> out;
        for (const auto& e : m.adSettingsContList) out.push_back(e.id);
        return out;
    }

    std::filesystem::path dataDir;
    RecordingDevice dev;
    ScriptedHttp http;
    NullRenderer renderer;
    std::unique_ptr<Engine> eng;
};

// The wait is measured in engine frame time, 1/60 s a step, so the test needs no real clock.
// Nothing in the script ends the request: the cancelled state must come from the code under test.
TEST_F(HouseAdService, TheFeedIsCutAfterThreeWholeSecondsOfFrameTime) {
    MyEscapeAdManager* m = start();
    ASSERT_TRUE(m);
    ASSERT_EQ(http.sent.size(), 1u);
    auto feed = http.sent[0];
    EXPECT_EQ(feed->url, "https://maker.test/appsetting/escape.plist");
    EXPECT_EQ(feed->timeout, 3);
    EXPECT_EQ(feed->maxBody, MyEscapeAdManager::kMaxFeedBytes);
    for (int f = 0; f < 179; ++f) eng->step();  // 2.98 s: cut to 2, not yet over
    EXPECT_EQ(feed->state(), HttpRequest::State::InFlight);
    EXPECT_FALSE(m->isNetworkError);
    for (int f = 0; f < 3; ++f) eng->step();  // 3 s reached on the frame after the first wait
    EXPECT_EQ(feed->state(), HttpRequest::State::Cancelled);
    EXPECT_TRUE(m->isNetworkError);
    EXPECT_TRUE(logged("エラー！:"));
    EXPECT_TRUE(m->adSettingsContList.empty());
    EXPECT_GT(http.polls, 100);  // the transfers are advanced every frame
}

TEST_F(HouseAdService, FailedFeedsLogTheirTextAndSetTheNetworkError) {
    struct Case {
        HttpRequest::State state;
        const char* text;
    } cases[] = {{HttpRequest::State::HttpError, "HTTP 404"},
                 {HttpRequest::State::NetworkError, "SSL certificate problem: unable to get local issuer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log::clear();
        // Removes the managers of the case before, so that start() builds a fresh pair without an
        // error left over.
        eng->world().clear(true);
        http.sent.clear();
        http.onGet = [&c](ScriptedRequest& r) { r.fail(c.state, c.text); };
        MyEscapeAdManager* m = start();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->isNetworkError);  // an answer already there is read at once
        EXPECT_TRUE(logged(std::string("エラー！:") + c.text));
        // One request means that the feed was not asked for again and that no icons were requested
        // after the failure.
        EXPECT_EQ(http.sent.size(), 1u);
    }
}

TEST_F(HouseAdService, NoReachabilityMeansNoRequestAtAll) {
    dev.reachable = false;
    MyEscapeAdManager* m = start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isNetworkError);
    // The error is set without get() being called even once.
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(HouseAdService, TheFeedIsKeptPickedAndItsIconsFetched) {
    // Seven entries compete for four places. inst is installed and never has priority -1, so both
    // stay out. p1a and p1b have priority 1 and come first. c1, c2 and c3, with priorities 2, 3
    // and 0, are drawn at random for the two places left.
    std::string feed =
        plist(entry("inst", "1", "i", "com.t.installed") + entry("never", "-1") + entry("p1a", "1") +
              entry("c1", "2") + entry("c2", "3") + entry("p1b", "1") + entry("c3", "0"));
    // Only the feed is answered here; the icon requests stay in flight so that each can be given a
    // different end below.
    http.onGet = [&feed](ScriptedRequest& r) {
        if (r.url.find("escape.plist") != std::string::npos) r.answer(feed);
    };
    dev.installed = {"com.t.installed"};
    MyEscapeAdManager* m = start();
    ASSERT_TRUE(m);
    std::string kept;
    ASSERT_TRUE(fileSystem().readData(MyEscapeAdManager::kFeedFile, kept));
    // The feed is kept as the text that arrived, not written anew from the parsed entries.
    EXPECT_EQ(kept, feed);
    auto list = ids(*m);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "p1b");  // preferred ones first, walking from the end
    EXPECT_EQ(list[1], "p1a");
    std::vector<std::string> picks(list.begin() + 2, list.end());
    // Which of the three are drawn is left open; the test asks only that they come from this group
    // and that none is drawn twice.
    for (const auto& p : picks) EXPECT_TRUE(p == "c1" || p == "c2" || p == "c3") << p;
    EXPECT_NE(picks[0], picks[1]);

    // One icon task per entry, all at once.
    ASSERT_EQ(http.sent.size(), 5u);
    for (size_t n = 0; n < 4; ++n) {
        // n + 1 because sent[0] is the feed; icon requests follow the order of the list.
        EXPECT_EQ(http.sent[n + 1]->url, "https://maker.test/img/" + list[n] + ".png");
        EXPECT_EQ(http.sent[n + 1]->maxBody, MyEscapeAdManager::kMaxIconBytes);
    }
    // One good picture, one failed request and one body that arrives but is no PNG; the fourth
    // stays unanswered. Only the first may give a sprite, and the results are taken up on the next
    // step.
    http.sent[1]->answer(pngBytes(120, 96));
    http.sent[2]->fail(HttpRequest::State::HttpError, "HTTP 404");
    http.sent[3]->answer("not a picture");
    eng->step();
    ASSERT_TRUE(m->adSettingsContList[0].iconSprite);
    const AdIconSprite& icon = *m->adSettingsContList[0].iconSprite;
    EXPECT_EQ(icon.width, 120);
    EXPECT_EQ(icon.height, 96);
    EXPECT_EQ(icon.pivot.x, 0);
    EXPECT_EQ(icon.pivot.y, 0);
    float w = 0, h = 0;
    // The path in the sprite must lead to an image that the renderer can find and measure.
    EXPECT_TRUE(renderer.imageSize(icon.path, w, h));
    EXPECT_FALSE(m->adSettingsContList[1].iconSprite);
    EXPECT_FALSE(m->adSettingsContList[2].iconSprite);
    EXPECT_TRUE(logged("エラー！:HTTP 404"));
    EXPECT_FALSE(m->isNetworkError);  // an icon's failure is its own
}

TEST_F(HouseAdService, AFeedThatCannotBeKeptCountsAsNotObtained) {
    http.onGet = [](ScriptedRequest& r) { r.answer(plist(entry("a", "1"))); };
    // The data folder would lie under a plain file: no write can land, not even as root.
    std::filesystem::path blocker = dataDir / "blocker";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    // Replaces the folder chosen in SetUp, and must come before start(), where the answered feed
    // is written.
    files::useFolders(KEL_BUILD_DIR "/assets", (blocker / "data").string());
    MyEscapeAdManager* m = start();
    ASSERT_TRUE(m);
    // The answer itself was good, yet the failed write is treated like a failed request and none
    // of its entries are used.
    EXPECT_TRUE(m->isNetworkError);
    EXPECT_TRUE(m->adSettingsContList.empty());
}

TEST_F(HouseAdService, IconsShowTheirEntryOrGiveUpOnlyOnANetworkError) {
    // Answers the feed and both icons inside get(), so no request is left waiting when the icons
    // are built.
    http.onGet = [](ScriptedRequest& r) {
        if (r.url.find("escape.plist") != std::string::npos)
            r.answer(plist(entry("one", "1", "i", "a", "一") + entry("two", "1", "i", "b", "二")));
        else
            r.answer(pngBytes(64, 64));
    };
    MyEscapeAdManager* m = start();
    ASSERT_TRUE(m);
    World& w = eng->world();
    struct Icon {
        IconAdScript* script;
        GameObject* img;
        GameObject* name;
    };
    // The script's fields are filled in before awakeTree, because awakening it already hides img
    // and name.
    auto makeIcon = [&](int no) {
        GameObject* root = w.createObject("icon" + std::to_string(no));
        GameObject* img = w.createObject("img", root);
        img->addComponent<Image>();
        GameObject* name = w.createObject("name", root);
        name->addComponent<Text>();
        auto* s = root->addComponent<IconAdScript>();
        s->iconNo = no;
        s->img = img;
        s->appNameDispTxt = name;
        w.awakeTree(root);
        return Icon{s, img, name};
    };
    // iconNo counts from 0. The list is two, one, so number 1 is the entry "one" at index 1, while
    // 5 lies beyond both.
    Icon first = makeIcon(1), beyond = makeIcon(5);
    EXPECT_FALSE(first.img->activeSelf());  // hidden from the start
    EXPECT_FALSE(first.name->activeSelf());
    for (int f = 0; f < 3; ++f) eng->step();
    EXPECT_TRUE(first.script->isIconFinished);
    EXPECT_TRUE(first.img->activeSelf());
    EXPECT_EQ(first.name->getComponent<Text>()->text, "一");  // the list runs from the end: two, one
    EXPECT_EQ(first.img->getComponent<Image>()->sprite, m->adSettingsContList[1].iconSprite->path);
    // Beyond the list with the feed obtained: it waits, hidden, as long as the screen lives.
    EXPECT_FALSE(beyond.script->isIconFinished);
    EXPECT_FALSE(beyond.img->activeSelf());
    // An icon that has not been filled opens no page; lastUrl stays empty until the finished one
    // is pushed.
    beyond.script->pushIcon();
    EXPECT_EQ(MyUtility::Instance()->lastUrl(), "");
    first.script->pushIcon();
    EXPECT_EQ(MyUtility::Instance()->lastUrl(), "https://maker.test/link/one.html");
    // Set by hand to release the waiting icon. isIconFinished then means that the wait is over,
    // not that there is a picture, so img stays hidden.
    m->isNetworkError = true;
    eng->step();
    EXPECT_TRUE(beyond.script->isIconFinished);
    EXPECT_FALSE(beyond.img->activeSelf());
}

}  // namespace
}  // namespace kel
