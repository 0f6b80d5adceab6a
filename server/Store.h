#pragma once
// The services' one store: an SQLite database file in the services' data folder. Every request a
// service takes in is kept as a "received" row (service, method, path, body, when); services keep
// their own parsed rows beside it (the log service: one row per event).
//
// Thread-safe: one connection behind one lock (the services handle requests on several threads).
// Every statement is prepared with bound parameters; no text from a request is ever part of SQL.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace pps {

struct ReceivedRow {
    int64_t id = 0;
    std::string at;  // UTC, "YYYY-MM-DD HH:MM:SS"
    std::string service;
    std::string method;
    std::string path;
    std::string body;
    std::string note;  // what the service made of it ("2 events", "not a form body", ...)
};

struct EventRow {
    int64_t id = 0;
    int64_t receivedId = 0;
    std::string event;
    std::string time;
    std::string record;  // the whole log entry as JSON text
    std::string logId;   // made on the device; "" when the entry carries none
};

// What one log request stored: its received row and how many of its events were new.
struct LogStored {
    int64_t receivedId = 0;  // 0: nothing was stored
    size_t added = 0;
    size_t duplicates = 0;  // entries stored before with the same event id and record (a resend)
};

class Store {
public:
    // Opens (creating) folder/services.sqlite3. False from ok() when it cannot be opened.
    explicit Store(const std::filesystem::path& folder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // Returns the new row's id, 0 on failure (logged to stderr).
    int64_t addReceived(const std::string& service, const std::string& method, const std::string& path,
                        const std::string& body, const std::string& note);
    // One log request in one transaction: its received row and every event row, or nothing at
    // all. An entry with an event id is stored once: a later entry with the same id and the same
    // record (a resend) is left out. The note gets the count of those appended.
    LogStored addLog(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& note, const std::vector<EventRow>& events);

    // Newest first; service "" means every service; beforeId > 0 starts below that row.
    std::vector<ReceivedRow> received(const std::string& service, int limit, int64_t beforeId = 0) const;
    int64_t receivedCount() const;
    // Oldest first (the order they were sent in).
    std::vector<EventRow> events() const;
    // Named values kept per namespace (the remote configuration): set replaces, an empty
    // optional deletes. values() is ordered by key.
    bool setValue(const std::string& ns, const std::string& key, const std::optional<std::string>& value);
    std::vector<std::pair<std::string, std::string>> values(const std::string& ns) const;
    void clear();

private:
    bool exec(const char* sql);
    bool addColumnIfMissing(const char* table, const char* column, const char* type);
    int64_t insertReceived(const std::string& service, const std::string& method, const std::string& path,
                           const std::string& body, const std::string& note);
    sqlite3* db_ = nullptr;
    std::string error_;
    mutable std::mutex mutex_;
};

}  // namespace pps
