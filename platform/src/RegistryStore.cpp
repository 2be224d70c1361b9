/*
 * Keeps a tree of keys with typed values in an SQLite database, where a key is a root number plus
 * a backslash-separated path. open and openFile configure the connection and create the tables
 * before a store object exists. Each operation first brings root and path to their stored form;
 * reads run a single query, while changes run as a callback inside one write transaction, whose
 * result decides between commit and rollback.
 */
#include "ostrel/platform/RegistryStore.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

#include "ostrel/platform/Files.h"
#include "ostrel/platform/ShellFolders.h"
#include "SqliteLibrary.h"

namespace ostrel::platform {
namespace {

// How long a writer waits for another runtime's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;

// The data column has no declared type, so integers and blobs are stored unconverted. NOCASE folds
// ASCII letters: Soft\App and soft\app are one key, kept in the spelling inserted first.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY(root, path));"
    "CREATE TABLE IF NOT EXISTS entries("
    "  root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL, data, PRIMARY KEY(root, path, name));";

// "\a\\b\" -> "a\b": the one spelling a key path is stored under.
std::string normalKey(std::string_view key) {
  std::string out;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    // Skipping empty pieces drops leading, trailing and doubled backslashes; a key of backslashes
    // alone becomes the empty path, which stands for the root.
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(key.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// A LIKE pattern matching every key below `path`; '!' escapes LIKE's own characters.
std::string belowPattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '!' || c == '%' || c == '_') pattern += '!';
    pattern += c;
  }
  // The backslash before % keeps siblings out: a_b gives a!_b\%, which matches a_b\c but neither
  // a_bc nor a_b itself.
  return pattern + "\\%";
}

// Owns one prepared statement. A failed prepare or bind clears ok_, after which binds are skipped
// and step reports SQLITE_ERROR, so a chain of calls needs one check at its end. Parameters count
// from 1, columns from 0.
class Statement {
public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::int64_t v) {
    ok_ = ok_ && sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK;
    return *this;
  }
  Statement& bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. readValue depends on it: its temporary from
    // normalKey is gone before the statement is stepped.
    ok_ = ok_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& bindBlob(int i, std::string_view bytes) {
    ok_ = ok_ && sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool run() { return step() == SQLITE_DONE; }
  bool hasRow() { return step() == SQLITE_ROW; }
  std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string bytes(int column) {
    // Fetched before its size, because fetching may convert the value and change its length. A
    // zero-length blob arrives as a null pointer and becomes an empty string.
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

}  // namespace

struct RegistryStore::Database {
  sqlite3* handle = nullptr;
  ~Database() {
    if (handle) sqlite3_close(handle);  // never loads the library just to close nothing
  }

  bool exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // Runs `change` inside one write transaction; rolled back unless it returns true.
  template <class Change>
  bool transaction(Change change) {
    // IMMEDIATE takes the write lock at the start, so what `change` reads still holds when it
    // writes. SQLite does not nest BEGIN, so `change` must not call transaction itself.
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (change() && exec("COMMIT")) return true;
    exec("ROLLBACK");
    return false;
  }

  // A failing query also counts as a missing key, because hasRow accepts SQLITE_ROW alone.
  bool keyExists(int root, const std::string& path) {
    if (path.empty()) return true;  // the root itself
    return Statement(handle, "SELECT 1 FROM keys WHERE root = ? AND path = ?").bind(1, root).bind(2, path).hasRow();
  }
};

RegistryStore::RegistryStore(std::unique_ptr<Database> db) : db_(std::move(db)) {}
RegistryStore::~RegistryStore() = default;

std::string RegistryStore::defaultPath() {
  const char* overridden = std::getenv("OSTREL_REGISTRY");
  if (overridden && *overridden) return overridden;
  const std::string config = shellFolder("AppData");
  return config.empty() ? std::string() : config + "/ostrel/registry.db";
}

std::unique_ptr<RegistryStore> RegistryStore::open(std::string& error) {
  const std::string path = defaultPath();
  if (path.empty()) {
    error = "No home folder for the registry store";
    return nullptr;
  }
  return openFile(path, error);
}

std::unique_ptr<RegistryStore> RegistryStore::openFile(const std::string& path, std::string& error) {
  const size_t slash = path.rfind('/');
  // For a new /home/u/.config/ostrel/registry.db, createFolders gets /home/u/.config and mkdir
  // makes ostrel with mode 0700, closed to other users. EEXIST is accepted, since the folder may
  // be older or another process may just have made it.
  if (slash != std::string::npos && slash > 0 && !isRegularFile(path)) {
    const std::string folder = path.substr(0, slash);
    const size_t parent = folder.rfind('/');
    if (parent != std::string::npos && parent > 0) createFolders(folder.substr(0, parent));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = folder + ": cannot create the folder";
      return nullptr;
    }
  }
  auto db = std::make_unique<Database>();
  // NOMUTEX leaves out the connection's own locking, so two threads must not use one store at
  // once. SQLite can supply a handle even when opening fails; the message is read before `db`
  // closes it.
  if (sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = path + ": " + (db->handle ? sqlite3_errmsg(db->handle) : "cannot open");
    return nullptr;
  }
  // Set first, so that the schema transaction below already waits for another writer's lock.
  sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);
  // WAL lets readers and one writer work at once; FULL makes each commit survive a power cut.
  if (!db->exec("PRAGMA journal_mode=WAL") || !db->exec("PRAGMA synchronous=FULL") ||
      !db->transaction([&] { return db->exec(kSchema); })) {
    error = path + ": " + sqlite3_errmsg(db->handle);
    return nullptr;
  }
  return std::unique_ptr<RegistryStore>(new RegistryStore(std::move(db)));
}

// Roots 0 to 4 are kept; others, such as -1 or 7, become 2.
int RegistryStore::normalRoot(int root) { return root >= 0 && root <= 4 ? root : 2; }

bool RegistryStore::keyExists(int root, std::string_view key) {
  return db_->keyExists(normalRoot(root), normalKey(key));
}

bool RegistryStore::createKey(int root, std::string_view key) {
  const int r = normalRoot(root);
  const std::string path = normalKey(key);
  return db_->transaction([&] {
    // Ancestors go in before the key: a\b\c adds a, a\b and a\b\c, and OR IGNORE passes over
    // existing ones. In the last round `end` is npos and substr yields the whole path. An empty
    // path inserts nothing and succeeds.
    for (size_t end = path.find('\\'); ; end = path.find('\\', end + 1)) {
      const std::string prefix = path.substr(0, end);
      if (!prefix.empty() &&
          !Statement(db_->handle, "INSERT OR IGNORE INTO keys(root, path) VALUES(?, ?)").bind(1, r).bind(2, prefix).run())
        return false;
      if (end == std::string::npos) return true;
    }
  });
}

// Refuses the root, a missing key and a key that still has subkeys.
bool RegistryStore::deleteKey(int root, std::string_view key) {
  const int r = normalRoot(root);
  const std::string path = normalKey(key);
  if (path.empty()) return false;
  return db_->transaction([&] {
    if (!db_->keyExists(r, path)) return false;
    if (Statement(db_->handle, "SELECT 1 FROM keys WHERE root = ? AND path LIKE ? ESCAPE '!'")
            .bind(1, r).bind(2, belowPattern(path)).hasRow())
      return false;
    // The schema has no foreign keys, so the key's values must be deleted explicitly.
    return Statement(db_->handle, "DELETE FROM entries WHERE root = ? AND path = ?").bind(1, r).bind(2, path).run() &&
           Statement(db_->handle, "DELETE FROM keys WHERE root = ? AND path = ?").bind(1, r).bind(2, path).run();
  });
}

std::optional<RegistryValue> RegistryStore::readValue(int root, std::string_view key, std::string_view name) {
  Statement read(db_->handle, "SELECT type, data FROM entries WHERE root = ? AND path = ? AND name = ?");
  read.bind(1, normalRoot(root)).bind(2, normalKey(key)).bind(3, name);
  if (!read.hasRow()) return std::nullopt;
  RegistryValue value;
  value.type = static_cast<RegistryType>(read.integer(0));
  if (value.type == RegistryType::Integer)
    value.integer = static_cast<std::int32_t>(read.integer(1));
  else
    value.data = read.bytes(1);
  return value;
}

bool RegistryStore::writeValue(int root, std::string_view key, std::string_view name, const RegistryValue& value) {
  const int r = normalRoot(root);
  const std::string path = normalKey(key);
  return db_->transaction([&] {
    // The root counts as existing, so values can sit directly in it; below it the key must have
    // been created first.
    if (!db_->keyExists(r, path)) return false;
    Statement write(db_->handle,
                    "INSERT INTO entries(root, path, name, type, data) VALUES(?, ?, ?, ?, ?) "
                    "ON CONFLICT(root, path, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    write.bind(1, r).bind(2, path).bind(3, name).bind(4, static_cast<int>(value.type));
    if (value.type == RegistryType::Integer)
      write.bind(5, static_cast<std::int64_t>(value.integer));
    else
      write.bindBlob(5, value.data);
    return write.run();
  });
}

bool RegistryStore::deleteValue(int root, std::string_view key, std::string_view name) {
  const int r = normalRoot(root);
  const std::string path = normalKey(key);
  return db_->transaction([&] {
    Statement remove(db_->handle, "DELETE FROM entries WHERE root = ? AND path = ? AND name = ?");
    // A DELETE that matches no row still ends in SQLITE_DONE, so the change count tells whether
    // the value existed.
    return remove.bind(1, r).bind(2, path).bind(3, name).run() && sqlite3_changes(db_->handle) > 0;
  });
}

}  // namespace ostrel::platform
