/*
 * Runs commands on one libpq connection and turns the server's refusals into exceptions whose text
 * has the passwords masked. Command results go through Check, which takes ownership of the raw
 * result and either returns it or throws. Clean-up commands bypass Check: CleanUp drops their
 * outcome, or holds them in m_cleanUps while a transaction is failed, until RunCleanUps sends
 * them.
 */
#include "archive/sql/postgres_session.h"

#include "archive/sql/postgres_uri.h"
#include "archive/sql/postgres_wire.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {
namespace {

// SQLSTATEs of a lost race: serialization_failure, deadlock_detected.
constexpr std::string_view SerializationFailure = "40001";
constexpr std::string_view DeadlockDetected = "40P01";

// libpq's messages run over several lines ("...\n\tIs the server running
// ..."); the first says what went wrong.
std::string FirstLine(std::string_view message) {
  message = message.substr(0, message.find('\n'));
  while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.remove_suffix(1);
  if (message.starts_with("ERROR:  ")) message.remove_prefix(8);
  return std::string(message);
}

}  // namespace

PostgresSession::PostgresSession(PGconn* handle, std::string what, std::vector<std::string> passwords)
    : m_handle(handle), m_what(std::move(what)), m_passwords(std::move(passwords)) {}

PostgresSession::~PostgresSession() { PQfinish(m_handle); }

void PostgresSession::Fail(std::string_view reason) const {
  throw QeltaError(WithoutPasswords(m_what + ": " + std::string(reason), m_passwords));
}

void PostgresSession::RequireUtf8(std::string_view text) const {
  if (pg::IsUtf8(text)) return;
  throw QeltaError(
      WithoutPasswords("'" + std::string(text) + "': not UTF-8, which a PostgreSQL archive cannot hold", m_passwords));
}

PgResult PostgresSession::Check(PGresult* raw) const {
  PgResult result(raw);
  // libpq returns null when it runs out of memory or cannot send the command; the reason is then
  // read from the connection instead.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN ||
      status == PGRES_EMPTY_QUERY) {
    return result;
  }
  const char* primary = result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  // The primary message carries no severity, but the connection's does: "ERROR:  deadlock
  // detected" followed by more lines becomes "deadlock detected".
  const std::string reason = FirstLine(primary != nullptr ? primary : PQerrorMessage(m_handle));
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  if (state != nullptr && (state == SerializationFailure || state == DeadlockDetected)) {
    throw SqlConflict(WithoutPasswords(m_what + ": " + reason, m_passwords));
  }
  Fail(reason.empty() ? "the server gave no reason" : reason);
}

PgResult PostgresSession::Run(const std::string& sql) const { return Check(PQexec(m_handle, sql.c_str())); }

std::string PostgresSession::NewName(std::string_view prefix) {
  return std::string(prefix) + std::to_string(++m_names);
}

// A failed block counts too, since it stays open until it is rolled back.
bool PostgresSession::InTransaction() const {
  const PGTransactionStatusType status = PQtransactionStatus(m_handle);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresSession::TransactionFailed() const { return PQtransactionStatus(m_handle) == PQTRANS_INERROR; }

void PostgresSession::CleanUp(std::string sql) noexcept {
  try {
    // In a failed transaction the server refuses everything but its end, so a DEALLOCATE sent now
    // would be lost.
    if (TransactionFailed()) {
      m_cleanUps.push_back(std::move(sql));
      return;
    }
    if (PQtransactionStatus(m_handle) != PQTRANS_UNKNOWN) PQclear(PQexec(m_handle, sql.c_str()));
  } catch (...) {
    // Out of memory while noting it: the server frees it with the session.
  }
}

// The list is swapped out first because CleanUp may append to m_cleanUps during the loop: if the
// transaction is still failed, the commands queue up again for the next call.
void PostgresSession::RunCleanUps() noexcept {
  std::vector<std::string> pending;
  pending.swap(m_cleanUps);
  for (std::string& sql : pending) CleanUp(std::move(sql));
}

}  // namespace qelta::archive
