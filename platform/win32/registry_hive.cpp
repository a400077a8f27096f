/*
 * Keeps each registry hive in its own SQLite file, as a table of keys linked by parent id and a
 * table of their values. A Hive operation goes through ReadTransaction or WriteTransaction, which
 * takes the hive's mutex, has State::Ensure open the database when needed, and runs the body again
 * while the store is busy. Bodies use the State queries and return Win32 codes; SQLite failures
 * travel as SqlError exceptions and become codes at that boundary. A hive found damaged stays
 * failed until Close or a fork resets it.
 */
#include "platform/win32/internal/registry_hive.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/win32/casefold.h"
#include "platform/win32/errors.h"
#include "platform/win32/module.h"
#include "platform/win32/internal/registry_data.h"
#include "platform/win32/utf16.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

namespace platform::registry {
namespace {

// Long enough for another process's write transaction to finish; each
// transaction is a handful of statements.
constexpr int kBusyTimeoutMs = 10000;
// Stored in the file as user_version; CreateSchema refuses a file whose number is higher than this
// one.
constexpr int kSchemaVersion = 1;

// AUTOINCREMENT keeps SQLite from giving the id of a deleted row to a new one. So a key id still
// held after a deletion fails Exists instead of naming another key, and value ids rise in the
// order of first writing, which EnumValue sorts by. The row with id 1 is the root; its parent 0 is
// no row's id, which lets Find return 0 for a missing key.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    class TEXT NOT NULL DEFAULT '',
    written INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS key_values(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES(1, 0, '', '');
)sql";

// The ids of a key and all keys below it.
const char* const kSubtree =
    "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL "
    "SELECT keys.id FROM keys JOIN subtree ON keys.parent = subtree.id) ";

std::mutex g_companyMutex;
std::wstring g_company;

// A failed SQLite call inside the hive; turned into a Win32 error at the
// operation's boundary.
struct SqlError {
    // Once Open has turned extended codes on, the primary code is the low byte, so comparisons
    // take code & 0xFF first.
    int code;
    std::string message;
};

// One prepared statement, finalized when it goes out of scope. Bind returns the statement so that
// calls chain into Step; parameters count from 1, result columns from 0. Transaction bodies
// declare their statements locally, so these are finalized before COMMIT or ROLLBACK runs.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db) {
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw SqlError{rc, sqlite3_errmsg(db)};
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once: FindOrCreate binds temporaries that
        // are gone by the time it calls Step.
        Check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // The data column is NOT NULL, and SQLite binds a null pointer, which data() of an empty
    // vector may be, as NULL.
    Statement& BindBlob(int index, const std::vector<BYTE>& data) {
        // An empty blob is bound as a zero-length blob, never as NULL.
        Check(sqlite3_bind_blob(m_stmt, index, data.empty() ? "" : static_cast<const void*>(data.data()),
                                static_cast<int>(data.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqlError{rc, sqlite3_errmsg(m_db)};
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                    : std::string();
    }
    std::wstring Wide(int column) const { return Utf8ToWide(Text(column)); }
    std::vector<BYTE> Blob(int column) const {
        const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        int size = sqlite3_column_bytes(m_stmt, column);
        return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            throw SqlError{rc, sqlite3_errmsg(m_db)};
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        SqlError error{rc, message ? message : sqlite3_errstr(rc)};
        sqlite3_free(message);
        throw error;
    }
}

std::string Utf8(std::wstring_view text) { return WideToUtf8(text); }
std::string Folded(std::wstring_view name) { return WideToUtf8(FoldName(name)); }

// FILETIME counts 100 ns steps from 1601, the system clock counts from 1970. One second into 1970
// is 1000000000 / 100 = 10000000 steps, which gives 116444736010000000 with the offset.
std::int64_t FileTimeNow() {
    using namespace std::chrono;
    constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return since1970 / 100 + kUnixEpochIn100ns;
}

FILETIME ToFileTime(std::int64_t value) {
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32)};
}

// Extended codes must count as busy too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5,
// SQLITE_BUSY.
bool IsBusy(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs attempt until it ends without the store being busy, or the busy
// time-out passes. SQLite answers SQLITE_BUSY without waiting in some cases
// (another connection recovering the log, a schema change in progress).
template <class Attempt>
auto RetryWhileBusy(Attempt&& attempt) {
    // attempt may run many times, so it must undo its work when it throws. The pauses go 1, 2, 4,
    // 8, 16, 32 and then 50 ms. The deadline is checked between attempts only, so an attempt that
    // is itself waiting inside SQLite can end after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        try {
            return attempt();
        } catch (const SqlError& e) {
            if (!IsBusy(e.code) || std::chrono::steady_clock::now() + pause >= deadline)
                throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

// An exclusive lock on the hive folder while a process opens a hive, so that
// processes starting together do not create the same database at once. The
// folder itself is locked: no lock file is left beside the hives.
class FolderLock {
public:
    // Polls with LOCK_NB every 2 ms instead of blocking, so that a stuck holder delays the opening
    // by no more than about kBusyTimeoutMs. When the folder cannot be opened, the object holds no
    // lock and the caller goes on.
    explicit FolderLock(const std::filesystem::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return;  // open without the lock: the busy time-out still guards the database
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

bool IsDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The Win32 error a failed write reports.
LONG WriteError(int code) {
    // SQLITE_READONLY is also what CreateSchema throws for a file with a newer schema version, so
    // such a hive refuses writes with ERROR_ACCESS_DENIED.
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ERROR_REGISTRY_CORRUPT;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN:
            return ERROR_ACCESS_DENIED;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

const wchar_t* HiveFileStem(HiveId id) {
    return id == HiveId::CurrentUser ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

std::filesystem::path ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask. With HOME unset
    // or empty the result is /.config.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config";
}

std::wstring ProgramName() {
    const std::wstring& path = ProgramFilePath();
    const std::wstring name = path.substr(path.rfind(L'/') + 1);
    return name.empty() ? std::wstring(L"Orvalen") : name;
}

// A company key as one folder name: no separators, never "." or "..".
std::wstring FolderName(std::wstring name) {
    // A/B becomes A_B, .. becomes _.. and an empty name becomes _, so the result stays a single
    // path component.
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c == L'\0')
            c = L'_';
    if (name.empty() || name == L"." || name == L"..")
        name = L"_" + name;
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------

std::wstring FoldName(std::wstring_view name) { return FoldCase(name); }

bool SplitKeyPath(std::wstring_view path, std::vector<std::wstring>& components) {
    components.clear();
    if (path.empty())
        return true;
    if (path.back() == L'\\')
        path.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find(L'\\', start);
        std::wstring_view part = path.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (part.empty())
            return false;
        components.emplace_back(part);
        if (end == std::wstring_view::npos)
            return true;
        start = end + 1;
    }
}

void SetCompanyFolder(std::wstring_view companyKey) {
    std::lock_guard lock(g_companyMutex);
    g_company = companyKey;
}

std::filesystem::path HiveFolder() {
    if (const char* dir = std::getenv("ORVALEN_REGISTRY_DIR"); dir && *dir)
        return dir;
    std::wstring company;
    {
        std::lock_guard lock(g_companyMutex);
        company = g_company;
    }
    return ConfigHome() / WideToNative(FolderName(company.empty() ? ProgramName() : company));
}

// ---------------------------------------------------------------------------

struct Hive::State {
    // Closed opens on the next Ensure. Failed is kept, so a hive that cannot be used is reported
    // once and not opened again until it is reset.
    enum class Status { Closed, Open, Failed };

    explicit State(HiveId hive) : id(hive) {}

    HiveId id;
    // Held for a whole operation, retries included, so the threads of a process take turns on db
    // and its one transaction.
    std::mutex mutex;
    sqlite3* db = nullptr;
    pid_t owner = 0;  // the process that opened db: a forked child opens its own
    Status status = Status::Closed;
    LONG writeFailure = ERROR_SUCCESS;  // what writes report while Failed
    std::filesystem::path file;

    // Makes db usable; returns ERROR_SUCCESS or the error a write reports.
    LONG Ensure() {
        // owner starts as 0, so the first call comes through here too. In a forked child a Failed
        // status is dropped along with the connection, and the child tries the file for itself.
        if (owner != ::getpid()) {
            db = nullptr;  // the parent's connection must not be used nor closed here
            status = Status::Closed;
        }
        if (status == Status::Open)
            return ERROR_SUCCESS;
        if (status == Status::Failed)
            return writeFailure;
        return Open();
    }

    // Leaves status Open on success and Failed on a lasting error. When the store is only busy,
    // status stays Closed and the next operation tries again.
    LONG Open() {
        owner = ::getpid();
        std::filesystem::path folder = HiveFolder();
        file = folder / (std::wstring(HiveFileStem(id)) + L".sqlite");
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::filesystem::create_directories(folder, error);
            // The settings are the user's own.
            if (!error && !std::getenv("ORVALEN_REGISTRY_DIR"))
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
            if (error)
                return Fail(ERROR_ACCESS_DENIED, "cannot create the folder: " + error.message());
        }
        // Held until Open returns, so another process waiting for this lock finds the switch to
        // WAL, the check and the schema finished.
        FolderLock creating(folder);
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands back a connection even when the open fails. It holds the
            // message and still has to be closed, so the message is copied before CloseDb.
            std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            CloseDb();
            return Fail(WriteError(rc), "cannot open: " + message);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        try {
            RetryWhileBusy([&] {
                Exec(db, "PRAGMA journal_mode=WAL");
                Exec(db, "PRAGMA synchronous=NORMAL");
                CheckIntegrity();
                CreateSchema();
            });
        } catch (const SqlError& e) {
            CloseDb();
            if (IsBusy(e.code))
                return Transient(e);  // try again on the next call
            return Fail(WriteError(e.code), e.message);
        }
        status = Status::Open;
        return ERROR_SUCCESS;
    }

    void CheckIntegrity() {
        // quick_check answers with the single row "ok" or with a list of problems, so the first
        // row decides. A problem is thrown as SQLITE_CORRUPT to take the same path as damage
        // SQLite meets by itself.
        Statement check(db, "PRAGMA quick_check");
        std::string result = check.Step() ? check.Text(0) : std::string("no result");
        if (result != "ok")
            throw SqlError{SQLITE_CORRUPT, "integrity check: " + result};
    }

    void CreateSchema() {
        // Takes the write lock at once, so no other process can write between the version test and
        // the changes. It stands before the try because there is nothing to roll back if it fails.
        Exec(db, "BEGIN IMMEDIATE");
        try {
            // A new file has user_version 0 and passes; a higher version than ours is refused
            // before the tables are touched.
            Statement version(db, "PRAGMA user_version");
            int found = version.Step() ? static_cast<int>(version.Int(0)) : 0;
            if (found > kSchemaVersion)
                throw SqlError{SQLITE_READONLY, "written by a newer version of the program"};
            // Runs at every opening and adds nothing to a complete hive: existing tables and the
            // root row are skipped, and FindOrCreate just finds the two keys.
            Exec(db, kSchema);
            // The keys every Windows hive has.
            KeyId software = FindOrCreate(kRootKey, L"Software", L"", nullptr);
            FindOrCreate(software, L"Classes", L"", nullptr);
            Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
            Exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void CloseDb() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    // After this Ensure returns writeError without touching the file. Callers with an open
    // connection close it first.
    LONG Fail(LONG writeError, const std::string& why) {
        status = Status::Failed;
        writeFailure = writeError;
        Report(why + "; its settings are not used and the file is left as it is");
        return writeError;
    }

    LONG Transient(const SqlError& e) {
        Report(e.message);
        return WriteError(e.code);
    }

    void Report(const std::string& message) const {
        WriteStandardError("Orvalen registry: " + file.string() + ": " + message + "\n");
    }

    // Turns an error inside an operation into the write error; damage closes the hive for good.
    LONG Handle(const SqlError& e) {
        // Ends a transaction that may still be open; with none open the statement fails, and that
        // is ignored. After errors other than damage the hive stays open, and the next operation
        // uses the same connection.
        if (db)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (IsDamage(e.code)) {
            CloseDb();
            return Fail(ERROR_REGISTRY_CORRUPT, "damaged database (" + e.message + ")");
        }
        Report(e.message);
        return WriteError(e.code);
    }

    // --- queries; callers hold the mutex and an open transaction ---

    bool Exists(KeyId key) {
        Statement s(db, "SELECT 1 FROM keys WHERE id = ?1");
        return s.Bind(1, key).Step();
    }

    KeyId Find(KeyId parent, std::wstring_view name) {
        Statement s(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
        return s.Bind(1, parent).Bind(2, Folded(name)).Step() ? s.Int(0) : 0;
    }

    // Needs a write transaction. A key that exists keeps its spelling and class, and className is
    // ignored; a new one also updates the parent's write time. created may be null.
    KeyId FindOrCreate(KeyId parent, std::wstring_view name, std::wstring_view className, bool* created) {
        if (KeyId found = Find(parent, name)) {
            if (created)
                *created = false;
            return found;
        }
        std::int64_t now = FileTimeNow();
        Statement insert(db, "INSERT INTO keys(parent, name, folded, class, written) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.Bind(1, parent).Bind(2, Utf8(name)).Bind(3, Folded(name)).Bind(4, Utf8(className)).Bind(5, now);
        insert.Step();
        Touch(parent, now);
        if (created)
            *created = true;
        // Touch runs an UPDATE, which leaves the last insert rowid alone, so this is still the new
        // key's id.
        return sqlite3_last_insert_rowid(db);
    }

    void Touch(KeyId key, std::int64_t now) {
        Statement s(db, "UPDATE keys SET written = ?2 WHERE id = ?1");
        s.Bind(1, key).Bind(2, now).Step();
    }

    // Gives 0 at the first missing name. An empty path gives from itself, without a test that it
    // exists, so callers check Exists first.
    KeyId Resolve(KeyId from, const std::vector<std::wstring>& path) {
        KeyId key = from;
        for (const std::wstring& name : path)
            if ((key = Find(key, name)) == 0)
                return 0;
        return key;
    }

    bool HasSubKeys(KeyId key) {
        Statement s(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        return s.Bind(1, key).Step();
    }

    void DeleteSubtree(KeyId key) {
        // Values go first: the recursion finds sub-keys through the rows of keys, and once those
        // were gone the values below key could not be found.
        Statement values(db, std::string(kSubtree) + "DELETE FROM key_values WHERE key IN subtree");
        values.Bind(1, key).Step();
        Statement keys(db, std::string(kSubtree) + "DELETE FROM keys WHERE id IN subtree");
        keys.Bind(1, key).Step();
    }
};

// ---------------------------------------------------------------------------

namespace {

// Runs body in a write transaction; body returns the operation's result, and
// anything but ERROR_SUCCESS rolls back.
// A busy store is tried again within the busy time-out; a store that cannot be
// used gives its error, never a result body could have given.
template <class Body>
LONG WriteTransaction(Hive::State& s, Body&& body) {
    // body can run more than once, because a busy error, even one from COMMIT, rolls back and
    // starts over. It must therefore set its outputs afresh each time and not add to what an
    // earlier attempt left.
    std::lock_guard lock(s.mutex);
    if (LONG rc = s.Ensure(); rc != ERROR_SUCCESS)
        return rc;
    try {
        return RetryWhileBusy([&] {
            try {
                // IMMEDIATE takes the write lock before body reads, so what Exists or Find saw
                // still holds when body writes.
                Exec(s.db, "BEGIN IMMEDIATE");
                LONG result = body();
                Exec(s.db, result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK");
                return result;
            } catch (const SqlError&) {
                sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        });
    } catch (const SqlError& e) {
        return s.Handle(e);
    }
}

// Runs body in a read transaction, as WriteTransaction does.
template <class Body>
LONG ReadTransaction(Hive::State& s, Body&& body) {
    std::lock_guard lock(s.mutex);
    if (LONG rc = s.Ensure(); rc != ERROR_SUCCESS)
        return rc;
    try {
        return RetryWhileBusy([&] {
            try {
                // A plain BEGIN takes no write lock. In WAL mode the reads that follow share one
                // snapshot, so a key seen by Exists cannot vanish before the next query of the
                // same body.
                Exec(s.db, "BEGIN");
                LONG result = body();
                Exec(s.db, "COMMIT");
                return result;
            } catch (const SqlError&) {
                sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        });
    } catch (const SqlError& e) {
        return s.Handle(e);
    }
}

}  // namespace

Hive::Hive(HiveId id) : m_state(new State(id)) {}

Hive& Hive::Get(HiveId id) {
    // Never destroyed: other threads may still use the registry while the process exits.
    static Hive* const currentUser = new Hive(HiveId::CurrentUser);
    static Hive* const localMachine = new Hive(HiveId::LocalMachine);
    return id == HiveId::CurrentUser ? *currentUser : *localMachine;
}

// A connection inherited through a fork is only forgotten, since it belongs to the parent. The
// Closed status also clears an earlier failure, and the next operation works out the folder and
// file again.
void Hive::Close() {
    std::lock_guard lock(m_state->mutex);
    if (m_state->owner == ::getpid())
        m_state->CloseDb();
    m_state->db = nullptr;
    m_state->status = State::Status::Closed;
}

void CloseHives() {
    Hive::Get(HiveId::CurrentUser).Close();
    Hive::Get(HiveId::LocalMachine).Close();
}

LONG Hive::OpenKey(KeyId from, const std::vector<std::wstring>& path, KeyId* key) {
    return ReadTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(from))
            return ERROR_KEY_DELETED;
        *key = m_state->Resolve(from, path);
        return *key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG Hive::CreateKey(KeyId from, const std::vector<std::wstring>& path, std::wstring_view className, KeyId* key,
                     bool* created) {
    // Missing keys along the path are created in the same transaction, so a failure leaves none of
    // them. The class goes to the last key alone. madeLast is overwritten at each step and so ends
    // up describing the last key; an empty path gives from itself and created false.
    return WriteTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(from))
            return ERROR_KEY_DELETED;
        KeyId current = from;
        bool madeLast = false;
        for (std::size_t i = 0; i < path.size(); ++i) {
            bool last = i + 1 == path.size();
            current = m_state->FindOrCreate(current, path[i], last ? className : L"", &madeLast);
        }
        *key = current;
        *created = madeLast;
        return ERROR_SUCCESS;
    });
}

LONG Hive::QueryValue(KeyId key, std::wstring_view name, StoredValue* value) {
    return ReadTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        Statement s(m_state->db, "SELECT name, type, data FROM key_values WHERE key = ?1 AND folded = ?2");
        if (!s.Bind(1, key).Bind(2, Folded(name)).Step())
            return ERROR_FILE_NOT_FOUND;
        *value = StoredValue{s.Wide(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)};
        return ERROR_SUCCESS;
    });
}

LONG Hive::SetValue(KeyId key, std::wstring_view name, DWORD type, const std::vector<BYTE>& data) {
    return WriteTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        // A value written again keeps its place in the enumeration and its spelling.
        Statement s(m_state->db,
                    "INSERT INTO key_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                    "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        // On a conflict the row keeps its id, which is its place in the enumeration; replacing the
        // row would give it a new id and move the value to the end.
        s.Bind(1, key).Bind(2, Utf8(name)).Bind(3, Folded(name)).Bind(4, type).BindBlob(5, data).Step();
        m_state->Touch(key, FileTimeNow());
        return ERROR_SUCCESS;
    });
}

LONG Hive::DeleteValue(KeyId key, std::wstring_view name) {
    return WriteTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        Statement s(m_state->db, "DELETE FROM key_values WHERE key = ?1 AND folded = ?2");
        s.Bind(1, key).Bind(2, Folded(name)).Step();
        // Read before Touch, whose UPDATE would replace the count with its own.
        if (sqlite3_changes(m_state->db) == 0)
            return ERROR_FILE_NOT_FOUND;
        m_state->Touch(key, FileTimeNow());
        return ERROR_SUCCESS;
    });
}

LONG Hive::DeleteKey(KeyId from, const std::vector<std::wstring>& path, bool tree) {
    return WriteTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(from))
            return ERROR_KEY_DELETED;
        KeyId target = m_state->Resolve(from, path);
        if (target == 0)
            return ERROR_FILE_NOT_FOUND;
        // The root cannot be deleted, with tree or without. Past this test, a key deleted without
        // tree has no sub-keys, so DeleteSubtree removes just that key and its values.
        if (target == kRootKey || (!tree && m_state->HasSubKeys(target)))
            return ERROR_ACCESS_DENIED;
        m_state->DeleteSubtree(target);
        return ERROR_SUCCESS;
    });
}

LONG Hive::EmptyKey(KeyId key) {
    return WriteTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        // The ids are collected before anything is deleted, so no row vanishes from under the
        // running SELECT. The key itself stays, with its class.
        std::vector<KeyId> children;
        Statement s(m_state->db, "SELECT id FROM keys WHERE parent = ?1");
        for (s.Bind(1, key); s.Step();)
            children.push_back(s.Int(0));
        for (KeyId child : children)
            m_state->DeleteSubtree(child);
        Statement values(m_state->db, "DELETE FROM key_values WHERE key = ?1");
        values.Bind(1, key).Step();
        m_state->Touch(key, FileTimeNow());
        return ERROR_SUCCESS;
    });
}

LONG Hive::EnumSubKeys(KeyId key, std::vector<SubKeyEntry>* entries) {
    return ReadTransaction(*m_state, [&]() -> LONG {
        entries->clear();
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        // SQLite compares the folded names byte by byte, which for UTF-8 is code point order.
        Statement s(m_state->db, "SELECT name, class, written FROM keys WHERE parent = ?1 ORDER BY folded");
        for (s.Bind(1, key); s.Step();)
            entries->push_back(SubKeyEntry{s.Wide(0), s.Wide(1), ToFileTime(s.Int(2))});
        return ERROR_SUCCESS;
    });
}

LONG Hive::EnumValue(KeyId key, DWORD index, StoredValue* value) {
    return ReadTransaction(*m_state, [&]() -> LONG {
        if (!m_state->Exists(key))
            return ERROR_KEY_DELETED;
        // index is a position, not an id: ids have gaps after deletions, and OFFSET counts the
        // rows that are left. After value 0 is deleted the next one becomes 0, so a loop that
        // deletes while counting upwards skips values.
        Statement s(m_state->db, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        if (!s.Bind(1, key).Bind(2, static_cast<std::int64_t>(index)).Step())
            return ERROR_NO_MORE_ITEMS;
        *value = StoredValue{s.Wide(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)};
        return ERROR_SUCCESS;
    });
}

LONG Hive::QueryInfo(KeyId key, KeyInfo* info) {
    return ReadTransaction(*m_state, [&]() -> LONG {
        *info = KeyInfo{};
        // Reading the key's own row doubles as the Exists test.
        Statement self(m_state->db, "SELECT class, written FROM keys WHERE id = ?1");
        if (!self.Bind(1, key).Step())
            return ERROR_KEY_DELETED;
        info->className = self.Wide(0);
        info->lastWrite = ToFileTime(self.Int(1));
        Statement keys(m_state->db, "SELECT name, class FROM keys WHERE parent = ?1");
        for (keys.Bind(1, key); keys.Step(); ++info->subKeys) {
            info->maxSubKeyNameUnits = std::max<DWORD>(info->maxSubKeyNameUnits, Utf16Length(keys.Wide(0)));
            info->maxClassUnits = std::max<DWORD>(info->maxClassUnits, Utf16Length(keys.Wide(1)));
        }
        Statement values(m_state->db, "SELECT name, type, data FROM key_values WHERE key = ?1");
        for (values.Bind(1, key); values.Step(); ++info->values) {
            info->maxValueNameUnits = std::max<DWORD>(info->maxValueNameUnits, Utf16Length(values.Wide(0)));
            // Measures the caller's buffer, not the stored bytes: a REG_SZ "abc" with its
            // terminator takes 8 bytes in the store and counts as 16 here. CopyToCaller reports
            // sizes with the same function.
            DWORD bytes = CallerBufferBytes(static_cast<DWORD>(values.Int(1)), values.Blob(2));
            info->maxValueBufferBytes = std::max(info->maxValueBufferBytes, bytes);
        }
        return ERROR_SUCCESS;
    });
}

}  // namespace platform::registry
