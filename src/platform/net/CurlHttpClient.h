// HTTPS GETs on libcurl's multi interface: every transfer advances a little
// on each poll() of the frame thread and never makes a frame wait.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/Http.h"

namespace kel::net {

/// A client that trusts the certificates of `caFile` (a PEM bundle), or the
/// system's store when it is empty. Null (after an error line) when libcurl
/// cannot start.
std::unique_ptr<IHttpClient> makeCurlHttpClient(const std::string& caFile);

}  // namespace kel::net
