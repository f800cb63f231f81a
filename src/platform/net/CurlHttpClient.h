// HTTPS GETs on libcurl's multi interface: every transfer advances a little
// on each poll() of the frame thread and never makes a frame wait.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/Http.h"

namespace kel::net {

/// A client that trusts the certificates of `caFile` (a PEM bundle), or the
/// system's store when it is empty. The file is read once, here: it must be
/// a regular file of at most 8 MiB, and one that is not (or cannot be read)
/// is logged and trusts no server. Null (after an error line) when libcurl
/// cannot start.
std::unique_ptr<IHttpClient> makeCurlHttpClient(const std::string& caFile);

}  // namespace kel::net
