#pragma once

// A thin owner of SQLite's C handles: a connection and its prepared
// statements, each closed with its owner, every failure a QeltaError that
// names the archive and SQLite's reason.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qelta::archive {

class Statement;

// While one of these lives on a thread, each Database opened there gives up
// once flag is set: a statement under way is interrupted (its transaction
// rolled back whole) and a wait for another program's lock ends at once,
// both failing as any other failure does. For a program that must end now
// rather than when an add or another program's lock lets it.
class GiveUpScope {
 public:
  explicit GiveUpScope(const std::atomic<bool>& flag);
  ~GiveUpScope();
  GiveUpScope(const GiveUpScope&) = delete;
  GiveUpScope& operator=(const GiveUpScope&) = delete;

 private:
  const std::atomic<bool>* m_previous;
};

class Database {
 public:
  // Opens path with SQLite's flags (SQLITE_OPEN_*; with SQLITE_OPEN_URI
  // path may be a "file:" URI). what names the archive in messages.
  Database(const std::string& path, int flags, std::string what);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return no rows.
  void Execute(std::string_view sql);
  Statement Prepare(std::string_view sql);
  // The first column of the first row of a query, as an integer.
  std::int64_t QueryInt(std::string_view sql);
  void SetBusyTimeout(int milliseconds);

  // Throws QeltaError naming the archive: "what: reason (SQLite's words)".
  [[noreturn]] void Fail(std::string_view reason) const;
  const std::string& What() const { return m_what; }
  // Opened inside a GiveUpScope whose flag is now set.
  bool GivenUp() const;
  sqlite3* Handle() const { return m_db; }

 private:
  struct GiveUp;

  sqlite3* m_db = nullptr;
  std::string m_what;
  // Set when opened inside a GiveUpScope; SQLite holds its address.
  std::unique_ptr<GiveUp> m_giveUp;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL's ?1.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::span<const std::uint8_t> blob);
  Statement& Bind(int index, std::optional<std::int64_t> value);
  // True while there is a row; false when done.
  bool Step();
  // Runs a statement that returns no row, then resets it.
  void Run();
  void Reset();

  // Columns are numbered from 0.
  std::int64_t Int(int column) const;
  double Real(int column) const;
  bool IsNull(int column) const;
  std::optional<std::int64_t> OptionalInt(int column) const;
  std::string Text(int column) const;
  std::span<const std::uint8_t> Blob(int column) const;

 private:
  Database* m_db;
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace qelta::archive
