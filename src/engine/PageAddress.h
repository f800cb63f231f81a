// The one rule for which web addresses the game hands to a browser or
// fetches, on every platform, and how a refused one is written in the log.
#pragma once
#include <string>

namespace kel::page {

/// True for a plain https address with a host: no other scheme (file:,
/// javascript:, a custom handler) and no blank or control character that a
/// shell or a handler could read as a second argument.
bool isPlainHttps(const std::string& url);

/// `url` as it may appear in a log line: control characters shown as '?'.
std::string printable(const std::string& url);

}  // namespace kel::page
