// The desktop's HTTP client in a shared module of its own (kelvarro-net.so):
// libcurl and the TLS, name and compression libraries under it are mapped
// only by a run that makes a request.
#pragma once
#include "engine/backend/Http.h"

namespace kel::netmodule {

constexpr const char* kName = "kelvarro-net";
constexpr const char* kEntry = "kelvarro_net_open";
/// A client trusting the PEM bundle `caFile` ("": the system's store), as
/// net::makeCurlHttpClient makes it; the caller owns it. Null (after an error
/// line) when libcurl cannot start. The module stays loaded for the rest of
/// the process.
using Entry = IHttpClient* (*)(const char* caFile);

}  // namespace kel::netmodule
