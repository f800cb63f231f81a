/*
 * Each call opens its own connection, runs the SQL text and closes it, one result code carrying a
 * failure of either step.
 */
#include "platform/store/RawSql.h"

#include <sqlite3.h>

#include "engine/Log.h"

namespace kel {

bool runRawSql(const std::string& dbFile, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        char* message = nullptr;
        // Stops at the first failing statement; earlier ones stay committed unless sql itself
        // opened a transaction.
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            log::error("raw sql on " + dbFile +
                       " failed: " + (message != nullptr ? message : sqlite3_errstr(rc)));
        sqlite3_free(message);
    } else {
        log::error("raw sql: cannot open " + dbFile + ": " + sqlite3_errstr(rc));
    }
    // Reached on both paths, since a failed open can still leave a handle to release.
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

}  // namespace kel
