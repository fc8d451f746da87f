#include "archive/sqlite_db.h"

#include <sqlite3.h>

#include <chrono>
#include <utility>

#include "model/error.h"

namespace qelta::archive {
namespace {

// Null outside any scope. Being per thread, it leaves databases opened on other threads alone.
thread_local const std::atomic<bool>* giveUpFlag = nullptr;

// A statement looks at the flag every this many virtual machine steps
// (counted per statement): a long one stops within microseconds, a short
// one at the latest at the commit.
constexpr int StepsBetweenLooks = 100;
// Also bounds how long a set flag can go unnoticed while waiting for a lock, give or take the
// system's timer.
constexpr int BusySleepMs = 5;

}  // namespace

// Lives on the heap so that its address, which SQLite keeps for the callbacks, stays the same when
// the Database is moved.
struct Database::GiveUp {
  const std::atomic<bool>* flag = nullptr;
  int busyTimeoutMs = 0;
  std::chrono::steady_clock::time_point waitingSince;

  // A nonzero answer makes SQLite stop the running statement with SQLITE_INTERRUPT, which Step and
  // Execute report as a failure.
  static int Interrupts(void* self) { return static_cast<GiveUp*>(self)->flag->load() ? 1 : 0; }

  // SQLite's own busy timeout sleeps without looking at the flag.
  static int WaitsOn(void* self, int attempt) {
    auto& giveUp = *static_cast<GiveUp*>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts the calls for one lock from 0, so attempt 0 marks a new wait and restarts the
    // clock.
    if (attempt == 0) giveUp.waitingSince = now;
    // Returning 0 ends the wait and the call fails as busy; 1 has SQLite try the lock again. With
    // a timeout of 0 the first call already gives up.
    if (giveUp.flag->load() || now - giveUp.waitingSince >= std::chrono::milliseconds(giveUp.busyTimeoutMs)) return 0;
    sqlite3_sleep(BusySleepMs);
    return 1;
  }
};

// The outer scope's flag is saved, so scopes can nest; they must end in reverse order, on the
// thread that made them.
GiveUpScope::GiveUpScope(const std::atomic<bool>& flag) : m_previous(std::exchange(giveUpFlag, &flag)) {}

GiveUpScope::~GiveUpScope() { giveUpFlag = m_previous; }

Database::Database(const std::string& path, int flags, std::string what) : m_what(std::move(what)) {
  // Nothing here asks SQLite how much memory it holds; counting it takes a
  // lock around every allocation, a few percent of a large add. Refused
  // (and harmless) once SQLite is running.
  static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)uncounted;
  const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    sqlite3_close(m_db);
    m_db = nullptr;
    throw QeltaError(m_what + ": cannot open (" + reason + ")");
  }
  sqlite3_extended_result_codes(m_db, 1);
  if (giveUpFlag != nullptr) {
    m_giveUp = std::make_unique<GiveUp>();
    m_giveUp->flag = giveUpFlag;
    sqlite3_progress_handler(m_db, StepsBetweenLooks, &GiveUp::Interrupts, m_giveUp.get());
  }
}

// The handle is null after a move, and closing null does nothing. Statements must be finalized
// first, or SQLite refuses to close. m_giveUp is destroyed after this body, so the callbacks' data
// outlasts the connection.
Database::~Database() { sqlite3_close(m_db); }

Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_what(std::move(other.m_what)), m_giveUp(std::move(other.m_giveUp)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    // The old connection closes before m_giveUp is replaced, as it still holds the old object's
    // address.
    sqlite3_close(m_db);
    m_db = std::exchange(other.m_db, nullptr);
    m_what = std::move(other.m_what);
    m_giveUp = std::move(other.m_giveUp);
  }
  return *this;
}

void Database::Fail(std::string_view reason) const {
  throw QeltaError(m_what + ": " + std::string(reason) + " (" + sqlite3_errmsg(m_db) + ")");
}

void Database::Execute(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot be read or written");
}

Statement Database::Prepare(std::string_view sql) { return Statement(*this, sql); }

std::int64_t Database::QueryInt(std::string_view sql) {
  Statement statement(*this, sql);
  // Gives 0 when there is no row, and also for NULL, which SQLite reads as 0.
  return statement.Step() ? statement.Int(0) : 0;
}

bool Database::GivenUp() const { return m_giveUp && m_giveUp->flag->load(); }

void Database::SetBusyTimeout(int milliseconds) {
  if (!m_giveUp) {
    sqlite3_busy_timeout(m_db, milliseconds);
    return;
  }
  // A connection has a single busy handler, and sqlite3_busy_timeout would put SQLite's own in its
  // place; the time limit is therefore kept for WaitsOn.
  m_giveUp->busyTimeoutMs = milliseconds;
  sqlite3_busy_handler(m_db, &GiveUp::WaitsOn, m_giveUp.get());
}

Statement::Statement(Database& db, std::string_view sql) : m_db(&db) {
  // The length is passed, so sql needs no terminating zero. Text after the first statement is not
  // compiled, and the null last argument means it is not reported either.
  if (sqlite3_prepare_v3(db.Handle(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                         nullptr) != SQLITE_OK) {
    db.Fail("cannot be read");
  }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(m_stmt, index, value);
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  sqlite3_bind_double(m_stmt, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound.
  sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Statement& Statement::Bind(int index, std::span<const std::uint8_t> blob) {
  // SQLITE_STATIC: every caller steps the statement before the bytes go.
  sqlite3_bind_blob64(m_stmt, index, blob.data(), blob.size(), SQLITE_STATIC);
  return *this;
}

Statement& Statement::Bind(int index, std::optional<std::int64_t> value) {
  if (value) return Bind(index, *value);
  sqlite3_bind_null(m_stmt, index);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Leaves the statement ready for another run; the error text stays on the connection for Fail to
  // read.
  sqlite3_reset(m_stmt);
  m_db->Fail(rc == SQLITE_BUSY ? "busy: another program kept it locked too long" : "cannot be read or written");
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

// The result is ignored because it repeats the last step's error, which Step has already thrown.
void Statement::Reset() { sqlite3_reset(m_stmt); }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::Real(int column) const { return sqlite3_column_double(m_stmt, column); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  // The type is asked before the value is read, since SQLite leaves it undefined after a
  // conversion.
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}

std::string Statement::Text(int column) const {
  // The text is fetched before its length: this call may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes.
  const auto* text = sqlite3_column_text(m_stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
              : std::string();
}

std::span<const std::uint8_t> Statement::Blob(int column) const {
  // The span views SQLite's own memory, so copy it before the next Step or Reset. NULL and an
  // empty blob both give an empty span.
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))};
}

}  // namespace qelta::archive
