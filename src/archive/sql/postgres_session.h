#pragma once

// One libpq connection, shared by the archive's connection and by the
// statements and row writers made on it (which may outlive it).

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::archive {

struct PgResultClear {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultClear>;

class PostgresSession {
 public:
  PostgresSession(PGconn* handle, std::string what, std::vector<std::string> passwords);
  ~PostgresSession();
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  PGconn* Handle() const { return m_handle; }
  const std::string& What() const { return m_what; }

  // Throws QeltaError "what: reason", with any password taken out.
  [[noreturn]] void Fail(std::string_view reason) const;
  // Throws QeltaError naming the text unless it is UTF-8: the connection's
  // encoding, and all a database's text can hold. Said here rather than by
  // the server, whose words would name the archive and not the text.
  void RequireUtf8(std::string_view text) const;
  // The result when the server accepted the command; otherwise throws with
  // the server's reason (SqlConflict for a serialization failure or a
  // deadlock).
  PgResult Check(PGresult* result) const;
  // Runs one or more statements without parameters.
  PgResult Run(const std::string& sql) const;

  // A name no other statement or cursor of this connection has.
  std::string NewName(std::string_view prefix);

  // Which transaction is open: it changes whenever one begins or ends, so
  // a cursor can tell whether it died with the transaction it was made in.
  std::uint64_t Transaction() const { return m_transaction; }
  void TransactionChanged() { ++m_transaction; }
  bool InTransaction() const;
  bool TransactionFailed() const;

  // Runs a clean-up command (DEALLOCATE) that must not throw: now, or once
  // a failed transaction has ended.
  void CleanUp(std::string sql) noexcept;
  void RunCleanUps() noexcept;

 private:
  PGconn* m_handle;
  std::string m_what;
  std::vector<std::string> m_passwords;
  std::uint64_t m_names = 0;
  std::uint64_t m_transaction = 0;
  std::vector<std::string> m_cleanUps;
};

}  // namespace qelta::archive
