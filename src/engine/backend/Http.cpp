/*
 * Gives callers an HTTP client even when none is installed, by pointing at a null one that hands
 * back requests already failed. Callers therefore need only the one error path they have for real
 * transfers.
 */
#include "engine/backend/Http.h"

namespace kel {
namespace {

// A request that failed before it started: the machine has no network client.
class NoClientRequest final : public HttpRequest {
public:
    State state() const override { return State::NetworkError; }
    const std::string& error() const override { return error_; }
    const std::string& body() const override { return body_; }
    void cancel() override {}

private:
    // Kept as members because error() and body() return references, which must live as long as the
    // request.
    std::string error_ = "no HTTP client on this machine";
    std::string body_;
};

class NullHttpClient final : public IHttpClient {
public:
    std::shared_ptr<HttpRequest> get(const std::string&, int, std::size_t) override {
        return std::make_shared<NoClientRequest>();
    }
    void poll() override {}
    bool busy() const override { return false; }
};

NullHttpClient nullClient;
IHttpClient* current = &nullClient;

}  // namespace

IHttpClient& httpClient() { return *current; }

void setHttpClient(IHttpClient* client) { current = client ? client : &nullClient; }

}  // namespace kel
