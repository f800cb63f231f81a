// HTTP GET as the house-ad feed needs it: a request started on the frame
// thread, advanced a little every frame, never blocking it, cancellable, with
// its own time-out, answering with the body bytes or an error text.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace kel {

/// One GET in flight or finished.
///
/// Frame thread only. The caller shares ownership with the client; dropping
/// the last reference cancels the transfer.
class HttpRequest {
public:
    enum class State { InFlight, Done, NetworkError, HttpError, Cancelled };
    virtual ~HttpRequest() = default;
    virtual State state() const = 0;
    /// The error text of a failed request ("" otherwise): the transport's
    /// message for a network error, "HTTP 404" and the like for an HTTP error.
    virtual const std::string& error() const = 0;
    /// The body of a finished request.
    virtual const std::string& body() const = 0;
    /// Stops the transfer; state() becomes Cancelled. A second call does nothing.
    virtual void cancel() = 0;
};

/// Starts and advances GETs.
///
/// Frame thread only. Only https addresses are fetched, with certificate and
/// host-name checks on; redirects are followed to https only. A body longer
/// than `maxBody` fails the request as an error. No call throws; every
/// failure ends in a request state with its error text.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    /// Starts a GET of `url` that fails after `timeoutSeconds` whole seconds.
    virtual std::shared_ptr<HttpRequest> get(const std::string& url, int timeoutSeconds,
                                             std::size_t maxBody) = 0;
    /// Advances every transfer without waiting; called once a frame.
    virtual void poll() = 0;
    /// True while any request is in flight.
    virtual bool busy() const = 0;
};

/// The HTTP client of this run. Until the application installs one (and in
/// tests that install none) every GET fails at once as a network error.
IHttpClient& httpClient();
/// Installs `client` (not owned; it must outlive every use). Null restores the null one.
void setHttpClient(IHttpClient* client);

}  // namespace kel
