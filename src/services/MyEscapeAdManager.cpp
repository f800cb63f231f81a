/*
 * Fetches the list of the maker's games, picks up to four to advertise and loads their icons.
 * Init() requests the feed if the device is online; Update() times the request and passes the body
 * to feedArrived(), which stores, parses, filters and picks, then requests the icons.
 * iconArrived() completes the entries of adSettingsContList, which the icon widgets watch. An icon
 * task names its entry by index, so entries must keep their places while icons are loading.
 */
#include "services/MyEscapeAdManager.h"

#include <pugixml.hpp>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Wake.h"
#include "engine/backend/Device.h"
#include "engine/backend/FileSystem.h"
#include "engine/backend/Http.h"
#include "engine/backend/Renderer.h"
#include "services/MyUtility.h"
#include "state/Settings.h"

namespace kel {
namespace {

constexpr int kTimeoutSeconds = 3;

// An ordinary decimal parse: blanks around, an optional sign, digits, no overflow.
std::optional<int> decimal(const std::string& s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t i = 0, end = s.size();
    while (i < end && blank(s[i])) ++i;
    while (end > i && blank(s[end - 1])) --end;
    // A sign with no digits after it, like an empty or blank text, ends in the nullopt below.
    bool negative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == end) return std::nullopt;
    long long v = 0;
    for (; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // One more than the largest int is let through here so that -2147483648 can still be read;
        // the positive case is refused after the loop. Checking on every digit also keeps v itself
        // from overflowing on long input.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return std::nullopt;
    return static_cast<int>(v);
}

// The value element after the first occurrence of `key` in `piece`, as the
// text between the first `open` and the first `close` that follow the key.
std::optional<std::string> valueAfter(const std::string& piece, const std::string& key,
                                      const std::string& open, const std::string& close) {
    // The tags are part of the search, so looking for "title" does not stop at "title_en".
    size_t k = piece.find("<key>" + key + "</key>");
    if (k == std::string::npos) return std::nullopt;
    size_t o = piece.find(open, k);
    size_t c = piece.find(close, k);
    // Both searches start at the key, so a closing tag that comes before the opening one gives no
    // value. For <key>id</key><string>abc</string> the result is abc.
    if (o == std::string::npos || c == std::string::npos || c < o + open.size()) return std::nullopt;
    return piece.substr(o + open.size(), c - o - open.size());
}

std::optional<std::string> stringAfter(const std::string& piece, const std::string& key) {
    return valueAfter(piece, key, "<string>", "</string>");
}

// The id names the icon's and the link page's address on the maker's host,
// so it may not reach anywhere else.
bool safeId(const std::string& id) {
    // Single dots are allowed, so "a.b" passes and "a..b" does not. An empty id would pass too;
    // parseMyAdPlist() skips those before asking.
    if (id.find("..") != std::string::npos) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string joined(const std::vector<AdSettingContainer>& list) {
    std::string s;
    for (const auto& e : list) s += (s.empty() ? "" : ", ") + e.id;
    return s;
}

}  // namespace

// ---- the feed, as text

std::vector<AdSettingContainer> MyEscapeAdManager::parseMyAdPlist(std::string str) {
    std::vector<AdSettingContainer> out;
    const std::string marker = "<dict>";
    size_t at = str.find(marker);
    int dictNo = 0;
    while (at != std::string::npos) {
        size_t start = at + marker.size();
        size_t next = str.find(marker, start);
        // A piece ends where the next <dict> begins, so a key missing from one entry cannot be
        // filled from the following one.
        std::string piece = str.substr(start, next == std::string::npos ? std::string::npos : next - start);
        // Moved on before any of the continue statements below, otherwise a skipped entry would be
        // read forever.
        at = next;
        ++dictNo;
        // A dict the scanner cannot read is left out alone: one broken
        // entry should not cost the player every other game of the feed.
        auto drop = [&](const std::string& why) {
            log::debug("house-ad feed: dict " + std::to_string(dictNo) + " left out: " + why);
        };
        auto id = stringAfter(piece, "id");
        if (!id) {
            drop("no id string");
            continue;
        }
        // The entry whose id is "title" carries the caption and is no game. A missing text becomes
        // empty, which IconAdTitleScript takes as no caption.
        if (*id == "title") {
            title = stringAfter(piece, "title").value_or("");
            title_en = stringAfter(piece, "title_en").value_or("");
            continue;
        }
        AdSettingContainer e;
        e.id = *id;
        auto dispName = stringAfter(piece, "dispname");
        auto dispName_en = stringAfter(piece, "dispname_en");
        auto scheme_ios = stringAfter(piece, "scheme_ios");
        auto scheme_android = stringAfter(piece, "scheme_android");
        auto priority = valueAfter(piece, "priority", "<integer>", "</integer>");
        // This asks for presence only. A value that is there but empty gets past it and is skipped
        // without a log line further down, as is an entry with priority 999.
        if (!dispName || !dispName_en || !scheme_ios || !scheme_android || !priority) {
            drop("a key or its value is missing");
            continue;
        }
        auto number = decimal(*priority);
        if (!number) {
            drop("priority \"" + *priority + "\" is not a decimal integer");
            continue;
        }
        e.dispName = *dispName;
        e.dispName_en = *dispName_en;
        e.scheme_ios = *scheme_ios;
        e.scheme_android = *scheme_android;
        e.priority = *number;
        if (e.id.empty() || e.dispName.empty() || e.dispName_en.empty() || e.scheme_ios.empty() ||
            e.scheme_android.empty() || e.priority == 999)
            continue;
        if (!safeId(e.id)) {
            drop("id \"" + e.id + "\" is not a plain name");
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// ---- the feed, as a tree

std::vector<AdSettingContainer> Parser::Parse(const pugi::xml_node& root) {
    // Expects the node whose children are the arrays. It goes down exactly two levels of elements
    // and does not check their names; text and comments in between are passed over.
    std::vector<AdSettingContainer> out;
    for (pugi::xml_node array : root.children())
        if (array.type() == pugi::node_element)
            for (pugi::xml_node dict : array.children())
                if (dict.type() == pugi::node_element) out.push_back(ParseDict(dict));
    return out;
}

// Unlike parseMyAdPlist() this refuses nothing: a missing key or an unreadable priority leaves the
// field at its default.
AdSettingContainer Parser::ParseDict(const pugi::xml_node& dict) {
    AdSettingContainer e;
    for (pugi::xml_node key : dict.children()) {
        if (key.type() != pugi::node_element) continue;
        std::string name = key.child_value();
        // Line breaks and comments between a key and its value are siblings too, so the search
        // goes on to the next element.
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) continue;
        std::string text = value.child_value();
        if (name == "id")
            e.id = text;
        else if (name == "dispname")
            e.dispName = text;
        else if (name == "dispname_en")
            e.dispName_en = text;
        else if (name == "scheme_ios")
            e.scheme_ios = text;
        else if (name == "scheme_android")
            e.scheme_android = text;
        else if (name == "priority")
            e.priority = decimal(text).value_or(e.priority);
    }
    return e;
}

// ---- the service

void MyEscapeAdManager::describe(Fields& f) {
    f.state("isNetworkError", [this] { return Json(isNetworkError); });
    f.state("title", [this] { return Json(title); });
    f.state("title_en", [this] { return Json(title_en); });
    f.state("adSettingsContList", [this] {
        Json list = Json::array();
        for (const auto& e : adSettingsContList)
            list.push_back({{"id", e.id},
                            {"dispName", e.dispName},
                            {"dispName_en", e.dispName_en},
                            {"priority", e.priority},
                            {"iconSprite", e.iconSprite ? Json(e.iconSprite->path) : Json()}});
        return list;
    });
}

void MyEscapeAdManager::Init() {
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
    if (!device().networkReachable()) {
        // Tells the icon widgets to stop waiting: IconAdScript::Update() then marks an icon
        // without an entry as finished and leaves it hidden.
        isNetworkError = true;
        log::debug("house ads: no network; the feed is not fetched");
        return;
    }
    gotAdSetting();
}

MyEscapeAdManager::PolledGet MyEscapeAdManager::send(const std::string& path, std::size_t maxBody) {
    PolledGet g;
    g.request = httpClient().get(settings().feedHost + path, kTimeoutSeconds, maxBody);
    Engine* e = Engine::tryGet();
    // Remembered so that advance() does not charge the request for the sending frame, whose delta
    // covers time before it was sent.
    g.sentFrame = e ? e->frameCount() : 0;
    return g;
}

// True once the request has its result (a cut one ends cancelled).
bool MyEscapeAdManager::advance(PolledGet& g) {
    // A result that is already there wins over the clock, so an answer arriving in a very long
    // frame is not thrown away as a timeout.
    if (g.request->state() != HttpRequest::State::InFlight) return true;
    Engine* e = Engine::tryGet();
    if (!e || e->frameCount() <= g.sentFrame) return false;
    g.elapsed += e->deltaTime();
    // With a limit of 3 this asks for floor(elapsed) > 2: at 2.99 s the request goes on, and it is
    // cut in the first frame where the total reaches 3.0.
    if (std::floor(g.elapsed) > kTimeoutSeconds - 1) {
        g.request->cancel();
        return true;
    }
    return g.request->state() != HttpRequest::State::InFlight;
}

// An empty result means success. That is why a failed request with no error text of its own gets a
// fixed message; otherwise its body would be used.
std::string MyEscapeAdManager::failure(const PolledGet& g) {
    switch (g.request->state()) {
        case HttpRequest::State::Done:
            return {};
        case HttpRequest::State::Cancelled:
            return "Request timeout (" + std::to_string(kTimeoutSeconds) + " s)";
        default:
            return g.request->error().empty() ? std::string("the request failed") : g.request->error();
    }
}

void MyEscapeAdManager::gotAdSetting() {
    feed_ = send("/appsetting/escape.plist", kMaxFeedBytes);
    Update();  // a request that already ended is answered now, not next frame
}

// The number must be a valid index into adSettingsContList, whose id is read here. The result is
// picked up by Update().
void MyEscapeAdManager::gotAdImage(int no) {
    icons_.push_back({no, send("/img/" + adSettingsContList[no].id + ".png", kMaxIconBytes)});
}

void MyEscapeAdManager::Update() {
    // Requests are timed frame by frame, and what arrives is shown by the
    // icons on their next update.
    const bool waiting = feed_ || !icons_.empty();
    // Polled before the checks below, so they see the newest state of the requests.
    httpClient().poll();
    if (feed_ && advance(*feed_)) {
        // Taken out and reset before it is handled, so the feed no longer counts as pending while
        // feedArrived() runs.
        PolledGet done = std::move(*feed_);
        feed_.reset();
        std::string why = failure(done);
        if (!why.empty()) {
            log::debug("エラー！:" + why);
            isNetworkError = true;
        } else {
            feedArrived(done.request->body());
        }
    }
    // Requests that feedArrived() has just added are looked at in the same pass: one that has
    // already ended is handled now, the others wait for a later frame.
    for (size_t i = 0; i < icons_.size();) {
        if (!advance(icons_[i].get)) {
            ++i;
            continue;
        }
        IconTask done = std::move(icons_[i]);
        // The next task slides into this index, so i stays where it is.
        icons_.erase(icons_.begin() + static_cast<long>(i));
        std::string why = failure(done.get);
        // A failed icon does not raise isNetworkError. Its entry stays without a sprite, so its
        // widget remains hidden while the other icons appear.
        if (!why.empty())
            log::debug("エラー！:" + why);
        else
            iconArrived(done.no, done.get.request->body());
    }
    // The value taken at the top also covers the frame in which the last request ended, when both
    // containers are already empty.
    if (waiting || feed_ || !icons_.empty()) wake::counting();
}

void MyEscapeAdManager::feedArrived(const std::string& body) {
    IFileSystem& fs = fileSystem();
    fs.writeData(kFeedFile, body);
    std::string text;
    // The list is built from the stored copy. If that cannot be read, the icons are told the same
    // as after a failed download.
    if (!fs.dataExists(kFeedFile) || !fs.readData(kFeedFile, text)) {
        log::error("house ads: the feed could not be kept as " + std::string(kFeedFile));
        isNetworkError = true;
        return;
    }
    std::vector<AdSettingContainer> candidates = parseMyAdPlist(text);
    // Walked from the end, so an erase does not shift the entries still to be visited. Installed
    // games and those with priority -1 drop out here.
    for (size_t i = candidates.size(); i-- > 0;) {
        bool installed = MyUtility::CheckInstalled(candidates[i].scheme_android);
        if (installed || candidates[i].priority == -1)
            candidates.erase(candidates.begin() + static_cast<long>(i));
    }
    std::vector<AdSettingContainer> list;
    // Entries with priority 1 go first, taken from the end of the feed. With A, B, C of priorities
    // 1, 2, 1 the list starts C, A, and B is left for the draw below. Given five such entries, the
    // first in the feed misses out.
    for (size_t i = candidates.size(); i-- > 0;) {
        if (candidates[i].priority != 1) continue;
        list.push_back(std::move(candidates[i]));
        candidates.erase(candidates.begin() + static_cast<long>(i));
        if (list.size() > 3) break;
    }
    // Fills the remaining places at random. A drawn entry leaves the candidates, so it cannot be
    // drawn twice; with too few candidates the list stays shorter than four.
    while (!candidates.empty() && list.size() < 4) {
        int pick = random::range(0, static_cast<int>(candidates.size()) - 1);
        list.push_back(std::move(candidates[static_cast<size_t>(pick)]));
        candidates.erase(candidates.begin() + pick);
    }
    adSettingsContList = std::move(list);  // in one step: an icon never sees half a list
    log::debug("house ads: " +
               (adSettingsContList.empty() ? std::string("none") : joined(adSettingsContList)));
    // Must follow the assignment above, since gotAdImage() looks the id up in the new list.
    for (int n = 0; n < static_cast<int>(adSettingsContList.size()); ++n) gotAdImage(n);
}

void MyEscapeAdManager::iconArrived(int no, const std::string& body) {
    if (no < 0 || no >= static_cast<int>(adSettingsContList.size())) return;
    AdSettingContainer& e = adSettingsContList[static_cast<size_t>(no)];
    Engine* eng = Engine::tryGet();
    IRenderer* r = eng ? eng->renderer() : nullptr;
    AdIconSprite icon;
    // The picture is registered under this name, and IconAdScript gives the same name to its
    // Image; for the id abc it is HouseAds/img/abc.png.
    icon.path = "HouseAds/img/" + e.id + ".png";
    if (!r || !r->addPicture(icon.path, body, icon.width, icon.height)) {
        log::debug("エラー！:the icon of " + e.id + " is not a picture");
        return;
    }
    icon.pivot = {0, 0};
    // Set last, once path and size are complete: a filled iconSprite is the sign
    // IconAdScript::Update() waits for before it shows the icon.
    e.iconSprite = icon;
}

}  // namespace kel
