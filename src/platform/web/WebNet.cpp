// The network and the page's own services: GETs through fetch, links in a
// new tab, the browser's share sheet, its language and reachability.
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <optional>
#include <vector>

#include "engine/DeviceNames.h"
#include "engine/Log.h"
#include "engine/PageAddress.h"
#include "platform/web/WebJs.h"
#include "platform/web/WebPlatform.h"

namespace kel::web {
namespace {

// Copies the string and then frees the page's buffer, so the pointer passed in must be malloc'd
// and must not be used afterwards. Null becomes an empty string.
std::string taken(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// One GET, seen through a snapshot that moves only in advance() and cancel(). A nonzero id_ means
// the page still holds an entry for this request, which must be forgotten exactly once, either by
// advance() or by the destructor.
class FetchRequest final : public HttpRequest {
public:
    explicit FetchRequest(int id) : id_(id) {}
    // Makes a request that is already settled. Its id_ of 0 keeps the destructor from touching any
    // page entry.
    FetchRequest(State s, std::string error) : id_(0), state_(s), error_(std::move(error)) {}
    // Dropping the last reference to a running request aborts it. After advance() has settled the
    // request, id_ is 0 and nothing is left to release.
    ~FetchRequest() override {
        if (id_) {
            kel_http_cancel(id_);
            kel_http_forget(id_);
        }
    }
    State state() const override { return state_; }
    const std::string& error() const override { return error_; }
    const std::string& body() const override { return body_; }
    // Does nothing once the request has settled, so a finished body or error stays as it was. Here
    // id_ is kept: advance() skips a cancelled request, and the destructor forgets the entry.
    void cancel() override {
        if (state_ != State::InFlight) return;
        kel_http_cancel(id_);
        state_ = State::Cancelled;
    }
    // Takes over what the browser has finished.
    void advance() {
        if (state_ != State::InFlight || !id_) return;
        switch (kel_http_state(id_)) {
            case 0:
                return;
            case 1:
                // The buffer must have its full size first, because the page writes straight into
                // its memory.
                body_.resize(static_cast<size_t>(kel_http_body_size(id_)));
                if (!body_.empty()) kel_http_body_copy(id_, body_.data());
                state_ = State::Done;
                break;
            case 3:
                error_ = taken(kel_http_error(id_));
                state_ = State::HttpError;
                break;
            case 4:
                state_ = State::Cancelled;
                break;
            default:
                error_ = taken(kel_http_error(id_));
                state_ = State::NetworkError;
                break;
        }
        // Forgetting comes last, after the body or error text has been copied out by id. Zeroing
        // id_ then stops the destructor from forgetting the same entry again.
        kel_http_forget(id_);
        id_ = 0;
    }

private:
    int id_;
    State state_ = State::InFlight;
    std::string error_, body_;
};

// Starts requests and moves them along in poll(). The caller owns each request; the list here
// holds weak references, so it never keeps an abandoned fetch running.
class FetchClient final : public IHttpClient {
public:
    std::shared_ptr<HttpRequest> get(const std::string& url, int timeoutSeconds,
                                     std::size_t maxBody) override {
        if (!page::isPlainHttps(url)) {
            log::error("http: refused " + page::printable(url) + ": only https addresses are fetched");
            // A refusal is a settled request rather than null, so callers handle it like any other
            // network error. It never enters live_.
            return std::make_shared<FetchRequest>(HttpRequest::State::NetworkError,
                                                  "only https addresses are fetched");
        }
        // The page takes an int, so larger limits are clamped before the cast: 3000000000 becomes
        // 2147483647.
        int limit = static_cast<int>(std::min<std::size_t>(maxBody, 0x7fffffff));
        auto r = std::make_shared<FetchRequest>(
            kel_http_start(url.c_str(), std::max(0, timeoutSeconds) * 1000, limit));
        live_.push_back(r);
        return r;
    }
    void poll() override {
        for (auto& w : live_)
            if (auto r = w.lock()) r->advance();
        // Runs after the advances, so requests settled in this very pass go at once, along with
        // those cancelled or dropped since the last poll.
        live_.erase(std::remove_if(live_.begin(), live_.end(),
                                   [](const std::weak_ptr<FetchRequest>& w) {
                                       auto r = w.lock();
                                       return !r || r->state() != HttpRequest::State::InFlight;
                                   }),
                    live_.end());
    }
    // Checks states instead of whether live_ is empty, since cancelled or dropped requests stay
    // listed until the next poll. A fetch the browser has finished still counts as busy until
    // poll() collects it.
    bool busy() const override {
        return std::any_of(live_.begin(), live_.end(), [](const std::weak_ptr<FetchRequest>& w) {
            auto r = w.lock();
            return r && r->state() == HttpRequest::State::InFlight;
        });
    }

private:
    std::vector<std::weak_ptr<FetchRequest>> live_;
};

class BrowserDevice final : public IDevice {
public:
    explicit BrowserDevice(DeviceConfig c) : config_(std::move(c)) {}
    void openUrl(const std::string& url) override {
        if (!page::isPlainHttps(url)) {
            log::error("JumpURL: refused " + page::printable(url) + ": only https addresses are opened");
            return;
        }
        // Recorded before the openPages check, so lastOpenedUrl() also reports addresses that were
        // not opened. A refused address leaves the previous one in place.
        lastUrl_ = url;
        if (!config_.openPages) {
            log::debug("JumpURL: " + url + " (recorded, not opened)");
            return;
        }
        log::debug("JumpURL: " + url);
        kel_open_url(url.c_str());
    }
    bool showNativeDialog(const std::string&) override { return false; }  // the game draws its own
    // A browser has no store to review in.
    void requestReviewFlow() override {}
    DeviceTask reviewRequest() override { return DeviceTask::Failed; }
    void launchReviewFlow() override {}
    DeviceTask reviewLaunch() override { return DeviceTask::Failed; }
    // The browser's share sheet where it has one; otherwise the picture is
    // downloaded and the text put on the clipboard, and the game says so. A
    // drive script records the share as if downloaded, starting nothing.
    void share(const std::string& text, const std::string& url, const std::string& imagePath) override {
        // Cleared first, so a share that ends in the browser's sheet leaves no notice from an
        // earlier one.
        receipt_ = ShareReceipt{};
        lastShare_ = text;
        if (!url.empty()) lastShare_ += (text.empty() ? "" : "\n") + url;
        struct stat st {};
        // An empty path, a failed stat or anything but a regular file, such as a folder, counts as
        // no picture.
        bool picture = !imagePath.empty() && stat(imagePath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (!picture) log::error("share: the screenshot " + imagePath + " is missing; sharing the text only");
        bool sheet =
            config_.openPages && kel_share(text.c_str(), url.c_str(), picture ? imagePath.c_str() : "");
        if (sheet) {
            log::debug("share: the browser's share sheet");
            return;
        }
        receipt_.needsNotice = true;
        receipt_.savedPicture = picture ? "kelvarro.png" : "";  // the download's name
        receipt_.textCopied = config_.openPages;
        log::debug("share: picture " + (picture ? receipt_.savedPicture : std::string("none")) + ", text " +
                   (receipt_.textCopied ? "copied" : "not copied"));
    }
    ShareReceipt lastShareReceipt() override { return receipt_; }
    std::string systemLanguage() override {
        // A configured language wins; the browser is asked only when none is set.
        return languageName(config_.lang.empty() ? taken(kel_language()) : config_.lang);
    }
    // A page cannot see the device's applications; a tester's list stands in.
    bool isInstalled(const std::string& packageName) override {
        return !packageName.empty() && std::find(config_.installed.begin(), config_.installed.end(),
                                                 packageName) != config_.installed.end();
    }
    bool networkReachable() override { return !config_.offline && kel_online() != 0; }
    bool isDevelopmentHost() override { return false; }
    const std::string& lastOpenedUrl() const { return lastUrl_; }

private:
    DeviceConfig config_;
    std::string lastUrl_, lastShare_;
    ShareReceipt receipt_;
};

// The browser device made last, not owned here. The unique_ptr from makeBrowserDevice() owns it.
BrowserDevice* current = nullptr;

}  // namespace

std::unique_ptr<IHttpClient> makeFetchClient() { return std::make_unique<FetchClient>(); }
std::unique_ptr<IDevice> makeBrowserDevice(DeviceConfig config) {
    auto d = std::make_unique<BrowserDevice>(std::move(config));
    current = d.get();
    return d;
}

std::optional<std::string> lastOpenedUrl() {
    // Compared with the installed device before it is read, so a device that was made but is not
    // the installed one is never consulted. The result is nullopt in that case, but an empty
    // string when the installed browser device has accepted no address yet.
    if (!current || &kel::installedDevice() != current) return std::nullopt;
    return current->lastOpenedUrl();
}

}  // namespace kel::web
