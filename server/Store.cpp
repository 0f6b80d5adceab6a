/*
 * Keeps received requests, parsed log events and named values in one SQLite database on one
 * connection. The constructor narrows file permissions, opens the file and brings the tables up to
 * date; a failure there leaves db_ null, after which reads come back empty and writes do nothing.
 * The public data methods take mutex_ and then prepare a Statement, while the private helpers take
 * no lock and rely on their caller holding it or on the constructor running alone.
 */
#include "server/Store.h"

#include <sqlite3.h>

#include <cstdio>

namespace pps {

namespace {

// Owns one prepared statement for the span of a call.
class Statement {
public:
    // A failed prepare is printed and leaves stmt_ null, so callers test the object before they
    // bind or step.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "pp-services: store: %s\n", sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes at once, which addLog
    // needs when it binds a temporary string.
    void bind(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
    void bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int step() { return sqlite3_step(stmt_); }
    // Columns count from 0, unlike parameters. NULL comes back as an empty string, as for an event
    // without a log id. The text is fetched before its byte count because the fetch may convert
    // the value.
    std::string text(int col) const {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(stmt_, col))) : "";
    }
    int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

Store::Store(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Only its user may enter the folder or read the store (mended on an older store too).
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::owner_all, ec);
    std::string file = (folder / "services.sqlite3").string();
    // The -wal and -shm files belong to WAL mode and hold store data too. Files that do not exist
    // yet are skipped; main sets umask(077) before it makes the store, which covers those.
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(file + suffix, ec))
            fs::permissions(file + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the message is read from
        // it before it is closed.
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    // The chain stops at the first failing step, and order matters: an older event_log must get
    // its log_id column before the index that covers it is made. The steps can run again on a
    // store that is already up to date.
    bool ok = exec("PRAGMA journal_mode=WAL") &&
              exec(
                  "CREATE TABLE IF NOT EXISTS received (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " at TEXT NOT NULL DEFAULT (datetime('now')), service TEXT, method TEXT, path TEXT,"
                  " body TEXT, note TEXT)") &&
              exec(
                  "CREATE TABLE IF NOT EXISTS event_log (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " received_id INTEGER REFERENCES received(id), event TEXT, time TEXT, record TEXT, log_id TEXT)") &&
              addColumnIfMissing("event_log", "log_id", "TEXT") &&
              // A resend after a lost answer repeats an entry exactly: its device-made log id and
              // its whole record.
              exec(
                  "CREATE UNIQUE INDEX IF NOT EXISTS event_log_resend_log ON event_log(log_id, record)"
                  " WHERE log_id IS NOT NULL") &&
              exec(
                  "CREATE TABLE IF NOT EXISTS named_value (ns TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                  " PRIMARY KEY (ns, key))");
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Store::~Store() { sqlite3_close(db_); }

// Stores made before a column existed get it added (their rows keep NULL there).
bool Store::addColumnIfMissing(const char* table, const char* column, const char* type) {
    // A table name cannot be a bound parameter, so it is joined into the SQL; the one caller
    // passes fixed literals.
    Statement info(db_, (std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?").c_str());
    if (!info) return false;
    info.bind(1, std::string(column));
    if (info.step() == SQLITE_ROW) return true;
    return exec((std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type).c_str());
}

bool Store::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error_ = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

int64_t Store::addReceived(const std::string& service, const std::string& method, const std::string& path,
                           const std::string& body, const std::string& note) {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    return insertReceived(service, method, path, body, note);
}

// Expects mutex_ held and db_ open; taking the lock here would deadlock addLog, which already
// holds it. Row ids start at 1, which leaves 0 free to mean failure.
int64_t Store::insertReceived(const std::string& service, const std::string& method, const std::string& path,
                              const std::string& body, const std::string& note) {
    Statement s(db_, "INSERT INTO received (service, method, path, body, note) VALUES (?, ?, ?, ?, ?)");
    if (!s) return 0;
    s.bind(1, service);
    s.bind(2, method);
    s.bind(3, path);
    s.bind(4, body);
    s.bind(5, note);
    if (s.step() != SQLITE_DONE) {
        std::fprintf(stderr, "pp-services: store: %s\n", sqlite3_errmsg(db_));
        return 0;
    }
    // This is the connection's latest insert; the held lock keeps another thread's insert from
    // coming between.
    return sqlite3_last_insert_rowid(db_);
}

LogStored Store::addLog(const std::string& method, const std::string& path, const std::string& body,
                        const std::string& note, const std::vector<EventRow>& events) {
    std::lock_guard lock(mutex_);
    LogStored out;
    // IMMEDIATE takes the write lock up front, so a busy database shows here, before any row is
    // written and with nothing to roll back.
    if (!db_ || !exec("BEGIN IMMEDIATE")) return out;
    // The message is printed first because ROLLBACK would replace it. A fresh LogStored drops the
    // counts gathered so far, since their rows are undone too.
    auto fail = [&] {
        std::fprintf(stderr, "pp-services: store: %s\n", sqlite3_errmsg(db_));
        exec("ROLLBACK");
        return LogStored{};
    };
    int64_t id = insertReceived("log", method, path, body, note);
    if (id == 0) return fail();
    for (const EventRow& e : events) {
        // Entries without an id bind NULL, which the unique index never compares.
        Statement s(
            db_, "INSERT OR IGNORE INTO event_log (received_id, event, time, record, log_id) VALUES (?, ?, ?, ?, ?)");
        if (!s) return fail();
        s.bind(1, id);
        s.bind(2, e.event);
        s.bind(3, e.time);
        s.bind(4, e.record);
        if (!e.logId.empty()) s.bind(5, e.logId);
        if (s.step() != SQLITE_DONE) return fail();
        // An ignored insert reports 0 changes. With two entries of which one was stored before,
        // added and duplicates both end at 1.
        if (sqlite3_changes(db_) > 0)
            ++out.added;
        else
            ++out.duplicates;
    }
    if (out.duplicates > 0) {
        // With 2 repeats the note "3 events" becomes "3 events, 2 already stored".
        Statement s(db_, "UPDATE received SET note = ? WHERE id = ?");
        if (!s) return fail();
        s.bind(1, note + ", " + std::to_string(out.duplicates) + " already stored");
        s.bind(2, id);
        if (s.step() != SQLITE_DONE) return fail();
    }
    if (!exec("COMMIT")) return fail();
    // Set after the commit, so a nonzero id means the rows are stored.
    out.receivedId = id;
    return out;
}

int64_t Store::receivedCount() const {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    Statement s(db_, "SELECT count(*) FROM received");
    return s && s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

std::vector<ReceivedRow> Store::received(const std::string& service, int limit, int64_t beforeId) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRow> rows;
    if (!db_) return rows;
    // Numbered parameters let ?1 and ?3 appear twice yet be bound once. With ids 1 to 10, limit 3
    // and beforeId 8 the rows are 7, 6 and 5; beforeId 5 then fetches the next page.
    Statement s(db_,
                "SELECT id, at, service, method, path, body, note FROM received"
                " WHERE (?1 = '' OR service = ?1) AND (?3 <= 0 OR id < ?3) ORDER BY id DESC LIMIT ?2");
    if (!s) return rows;
    s.bind(1, service);
    s.bind(2, int64_t(limit));
    s.bind(3, beforeId);
    while (s.step() == SQLITE_ROW)
        rows.push_back({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6)});
    return rows;
}

std::vector<EventRow> Store::events() const {
    std::lock_guard lock(mutex_);
    std::vector<EventRow> rows;
    if (!db_) return rows;
    Statement s(db_, "SELECT id, received_id, event, time, record, log_id FROM event_log ORDER BY id ASC");
    if (!s) return rows;
    while (s.step() == SQLITE_ROW)
        rows.push_back({s.integer(0), s.integer(1), s.text(2), s.text(3), s.text(4), s.text(5)});
    return rows;
}

// An empty string is a value and gets stored; an empty optional deletes. Deleting a key that is
// not there still returns true, as the statement itself succeeds.
bool Store::setValue(const std::string& ns, const std::string& key, const std::optional<std::string>& value) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Statement s(db_, value ? "INSERT OR REPLACE INTO named_value (ns, key, value) VALUES (?, ?, ?)"
                           : "DELETE FROM named_value WHERE ns = ? AND key = ?");
    if (!s) return false;
    s.bind(1, ns);
    s.bind(2, key);
    if (value) s.bind(3, *value);
    return s.step() == SQLITE_DONE;
}

std::vector<std::pair<std::string, std::string>> Store::values(const std::string& ns) const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> rows;
    if (!db_) return rows;
    Statement s(db_, "SELECT key, value FROM named_value WHERE ns = ? ORDER BY key ASC");
    if (!s) return rows;
    s.bind(1, ns);
    while (s.step() == SQLITE_ROW) rows.emplace_back(s.text(0), s.text(1));
    return rows;
}

void Store::clear() {
    std::lock_guard lock(mutex_);
    // Event rows go before the received rows they refer to. AUTOINCREMENT keeps counting, so ids
    // from before a clear are not handed out again.
    if (db_) exec("DELETE FROM event_log; DELETE FROM received; DELETE FROM named_value;");
}

}  // namespace pps
