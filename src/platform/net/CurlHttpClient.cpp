#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/Log.h"

namespace kel::net {
namespace {

// A bundle of every public certificate authority is a few hundred
// kilobytes; a file far past that is no CA bundle of anyone's.
constexpr off_t kMaxCaBytes = off_t(8) << 20;

// The CA file, read once: non-blocking and checked on the opened file, so a
// pipe or a device under its name cannot hold the game, and a huge file is
// refused before a byte is read. Nullopt (after an error line) when it
// cannot be used.
std::optional<std::string> readCaFile(const std::string& path) {
    const auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        log::error("HTTP client: caFile " + path + " " + why + "; no HTTPS server will be trusted");
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("is not a regular file");
    }
    if (st.st_size > kMaxCaBytes) {
        ::close(fd);
        return refuse("is " + std::to_string(st.st_size) + " bytes, more than a CA bundle holds");
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    if (bytes.empty()) return refuse("is empty");
    return bytes;
}

// What the client trusts: the system's store, or the certificates of a CA
// file held in memory (an empty bundle, trusting nobody, when it was unusable).
struct Trust {
    bool system = true;
    std::string bundle;
};

// The multi handle outlives every request made on it, so a request dropped
// after its client is gone still detaches cleanly.
struct Multi {
    CURLM* handle = nullptr;
    // The handle is null when libcurl could not start; makeCurlHttpClient then drops this Multi at
    // once.
    ~Multi() {
        if (handle) curl_multi_cleanup(handle);
    }
};

class CurlRequest final : public HttpRequest {
public:
    CurlRequest(std::shared_ptr<Multi> multi, std::size_t maxBody)
        : multi_(std::move(multi)), maxBody_(maxBody) {}
    ~CurlRequest() override { detach(); }

    State state() const override { return state_; }
    const std::string& error() const override { return error_; }
    const std::string& body() const override { return body_; }
    // Changes nothing on a settled request: one that is Done keeps its body.
    void cancel() override {
        if (state_ != State::InFlight) return;
        detach();
        body_.clear();
        state_ = State::Cancelled;
        error_ = "the request was cancelled";
    }

    // Returns false with the request failed when the transfer cannot start.
    bool start(const std::string& url, int timeoutSeconds, const Trust& trust) {
        if (url.rfind("https://", 0) != 0) return fail("only https addresses are fetched: " + url);
        easy_ = curl_easy_init();
        if (!easy_) return fail("the transfer could not be made");
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errbuf_);
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!trust.system) {
            // Handed over from memory: the file is never opened again, and a
            // bundle that could not be read trusts no server at all.
            curl_blob blob{const_cast<char*>(trust.bundle.data()), trust.bundle.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &blob);
            curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
        }
        long seconds = std::max(1, timeoutSeconds);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT, seconds);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "kelvarro");
        if (curl_multi_add_handle(multi_->handle, easy_) != CURLM_OK) {
            curl_easy_cleanup(easy_);
            easy_ = nullptr;
            return fail("the transfer could not be started");
        }
        return true;
    }

    void finish(CURLcode code) {
        if (state_ != State::InFlight) return;
        long status = 0;
        // Read before detach(), which frees the easy handle. errbuf_ is part of the request, so
        // its text is still there afterwards.
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        detach();
        // Tested before the general error: a transfer that onBody() stopped ends as a write error,
        // which would hide the real reason.
        if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            fail("the body is larger than " + std::to_string(maxBody_) + " bytes");
        } else if (code != CURLE_OK) {
            // libcurl may leave the buffer empty; its general text for the code is used then.
            fail(errbuf_[0] ? std::string(errbuf_) : std::string(curl_easy_strerror(code)));
        } else if (status < 200 || status >= 300) {
            body_.clear();
            state_ = State::HttpError;
            error_ = "HTTP " + std::to_string(status);
        } else {
            state_ = State::Done;
        }
    }

private:
    // libcurl hands over the body in pieces. With a limit of 1000 and 900 bytes held, a piece of
    // 100 is kept and one of 101 ends the transfer.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<CurlRequest*>(self);
        size_t n = size * count;
        if (r->body_.size() + n > r->maxBody_) {
            r->tooLarge_ = true;
            return 0;  // makes libcurl end the transfer with a write error
        }
        r->body_.append(data, n);
        return n;
    }

    bool fail(std::string why) {
        body_.clear();
        state_ = State::NetworkError;
        error_ = std::move(why);
        return false;
    }

    // May be called again after the handle is gone: cancel() and finish() use it, and the
    // destructor calls it once more.
    void detach() {
        if (!easy_) return;
        curl_multi_remove_handle(multi_->handle, easy_);
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }

    std::shared_ptr<Multi> multi_;
    std::size_t maxBody_;
    CURL* easy_ = nullptr;
    State state_ = State::InFlight;
    bool tooLarge_ = false;
    std::string error_, body_;
    char errbuf_[CURL_ERROR_SIZE] = {};
};

class CurlHttpClient final : public IHttpClient {
public:
    CurlHttpClient(std::shared_ptr<Multi> multi, Trust trust)
        : multi_(std::move(multi)), trust_(std::move(trust)) {}

    std::shared_ptr<HttpRequest> get(const std::string& url, int timeoutSeconds,
                                     std::size_t maxBody) override {
        auto r = std::make_shared<CurlRequest>(multi_, maxBody);
        if (r->start(url, timeoutSeconds, trust_)) {
            live_.push_back(r);
            poll();  // a transfer that fails at once is answered at once
        }
        return r;
    }

    // Drops settled and abandoned requests first, so one that finishes during this call stays in
    // live_ until the next poll; busy() therefore checks the state as well.
    void poll() override {
        std::erase_if(live_, [](const std::weak_ptr<CurlRequest>& w) {
            auto r = w.lock();
            return !r || r->state() != HttpRequest::State::InFlight;
        });
        if (live_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_->handle, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_->handle, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CurlRequest* r = nullptr;
            // The pointer stored by start(). It cannot dangle, as a request removes its handle
            // from the multi handle before it is destroyed.
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
            // Copy the code before finish() removes the handle the message belongs to.
            CURLcode code = msg->data.result;
            if (r) r->finish(code);
        }
    }

    bool busy() const override {
        return std::any_of(live_.begin(), live_.end(), [](const std::weak_ptr<CurlRequest>& w) {
            auto r = w.lock();
            return r && r->state() == HttpRequest::State::InFlight;
        });
    }

private:
    std::shared_ptr<Multi> multi_;
    Trust trust_;
    std::vector<std::weak_ptr<CurlRequest>> live_;
};

}  // namespace

std::unique_ptr<IHttpClient> makeCurlHttpClient(const std::string& caFile) {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    auto multi = std::make_shared<Multi>();
    multi->handle = started ? curl_multi_init() : nullptr;
    if (!multi->handle) {
        log::error("HTTP client: libcurl could not start");
        return nullptr;
    }
    Trust trust;
    if (!caFile.empty()) {
        trust.system = false;
        if (auto bytes = readCaFile(caFile)) trust.bundle = std::move(*bytes);
    }
    return std::make_unique<CurlHttpClient>(std::move(multi), std::move(trust));
}

}  // namespace kel::net
