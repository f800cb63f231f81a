// The desktop's save store: SQLite in the data folder. The browser build
// opens its own (src/app/web).
#include "app/Session.h"
#include "platform/store/SqliteStore.h"

namespace kel::app {

std::shared_ptr<KeyValueStore> openStore(const std::string& dataDir) {
    return std::shared_ptr<KeyValueStore>(openSqliteStore(dataDir).release());
}

}  // namespace kel::app
