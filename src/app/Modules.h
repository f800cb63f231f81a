// The desktop platform's heavy parts (sound, network) are shared modules
// beside the game, opened the first time a run wants one: a run pays for
// the libraries under a part only when it uses that part.
#pragma once
#include <string>

namespace kel::app {

/// The address of `entry` in the module NAME.so, which is looked for beside
/// the game, in ../lib/kelvarro beside it (installed) and in the build
/// folder. The module is opened once and never closed. Null, after one
/// error line naming the module, when it cannot be found or opened or has
/// no such entry; the caller then goes on without the part.
/// `shared`: the module's own symbols are open to the modules opened after
/// it (for one those modules build on).
void* moduleEntry(const std::string& name, const char* entry, bool shared = false);

}  // namespace kel::app
