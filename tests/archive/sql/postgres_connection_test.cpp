// What the PostgreSQL engine does of its own: values only it keeps, the
// server's own types, lost races, connection failures, its cursors.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "archive/sql/postgres_connection.h"
#include "postgres_test_database.h"

namespace qelta::archive {
namespace {

// Gives each test one open connection, Db(), to the database that PostgresTestDatabase::Make
// supplies; a test that needs a rival writer asks m_database for another connection. Tests create
// tables under the same names, such as t and kinds, and never drop them, so they rely on a
// database that does not hold them yet.
class PostgresConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_database = qelta::testing::PostgresTestDatabase::Make();
    // The macro has to leave SetUp, because the next line dereferences m_database.
    if (!m_database) QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES();
    m_db = m_database->Connect();
  }

  SqlConnection& Db() { return *m_db; }

  // Declared before m_db, so that it is destroyed after it: the connection closes while the
  // database object still exists.
  std::unique_ptr<qelta::testing::PostgresTestDatabase> m_database;
  std::unique_ptr<SqlConnection> m_db;
};

// The scheme counts at the start of the place only; further in, it is part of a file path.
TEST(PostgresUri, IsRecognisedByItsScheme) {
  EXPECT_TRUE(IsPostgresUri("postgresql://host/db"));
  EXPECT_TRUE(IsPostgresUri("postgres:///db?host=/tmp"));
  EXPECT_FALSE(IsPostgresUri("archive.sqlite"));
  EXPECT_FALSE(IsPostgresUri("/data/postgresql://x"));
}

// libpq's URIs and paths are places for an archive; what starts like a URI
// of any other scheme (libpq takes its prefixes in lower case only) is not.
TEST(PostgresUri, AnotherSchemeIsRefusedAsAPlace) {
  // An empty refusal means the place is taken. In the odd ones, what stands before "://" is no
  // scheme: it holds a slash or a space, or is empty, and "mysql:/x" has one slash too few.
  for (const char* place :
       {"postgresql://host/db", "postgres:///db?host=/tmp", "archive.sqlite", "/data/a.sqlite", "./mysql://x",
        "data/postgresql://x", "://x", "my sql://x", "mysql:/x", "host=/tmp dbname=x"}) {
    EXPECT_EQ(ArchivePlaceRefusal(place), "") << place;
  }
  // The refusal repeats the place, so a password must be gone from it in both spots it can stand
  // in: after the user name and among the query's parameters.
  const struct {
    const char* place;
    const char* shown;
  } refused[] = {
      {"POSTGRESQL://station:PW@/team?host=/tmp/x", "POSTGRESQL://station@/team?host=/tmp/x"},
      {"mysql://station:PW@db/team?password=PW", "mysql://station@db/team"},
      {"sqlite:///x.db", "sqlite:///x.db"},
      {"file:///x.db", "file:///x.db"},
      {"a1+b.c-d://x", "a1+b.c-d://x"},
      {"9p://x", "9p://x"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.place);
    EXPECT_EQ(ArchivePlaceRefusal(r.place),
              "'" + std::string(r.shown) + "': not an archive place (a file path, or a postgresql:// URI)");
    EXPECT_THROW(ConnectPostgres(r.place), QeltaError);
  }
}

// Text goes to the server only as UTF-8 it takes: whatever it would
// refuse is refused first, naming the text, by parameter and by COPY
// alike; whatever it takes goes through byte for byte. The server's own
// check of each case is the judge.
TEST_F(PostgresConnectionTest, TextIsTakenExactlyWhenTheServerHoldsItAsUtf8) {
  // The first eight are valid and sit at the edges of the two, three and four byte ranges; the
  // count at the end of the test relies on there being eight.
  const std::string cases[] = {
      "plain",
      "\xC3\xA9",          // U+00E9
      "\xE2\x82\xAC",      // U+20AC
      "\xE0\xA0\x80",      // U+0800, the first in three bytes
      "\xED\x9F\xBF",      // U+D7FF, the last before the surrogates
      "\xF0\x90\x80\x80",  // U+10000, the first in four bytes
      "\xF0\x9D\x84\x9E",  // U+1D11E
      "\xF4\x8F\xBF\xBF",  // U+10FFFF, the last there is
      // Not UTF-8:
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong
      "\xE0\x9F\xBF",      // overlong
      "\xF0\x8F\xBF\xBF",  // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xED\xBF\xBF",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  // beyond U+10FFFF
      "\xFE", "\xFF",
      "\x80",          // a continuation with nothing before
      "a\xE2\x82",     // cut short at the end
      "\xC3(",         // cut short before ASCII
      "\xE2\x28\xA1",  // cut short in the middle
  };
  Db().Execute("CREATE TABLE texts (t TEXT)");
  const std::array<std::string_view, 1> columns = {"t"};
  auto insert = Db().Prepare("INSERT INTO texts (t) VALUES (?1)");
  // convert_from takes bytea, so the text can be bound as bytes and reaches the server without
  // passing the check for text that is under test.
  auto judge = Db().Prepare("SELECT convert_from(?1, 'UTF8')");
  std::vector<std::string> taken;  // once by parameter, once by COPY
  for (const std::string& text : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    bool serverTakes = true;
    try {
      judge->Bind(1, bytes).Run();
    } catch (const QeltaError&) {
      serverTakes = false;
    }
    // Added twice because both writes below must keep it, next to each other in the table. For
    // "\xC3(" the judge throws, nothing is added, and both writes must throw the refusal.
    if (serverTakes) taken.insert(taken.end(), {text, text});
    const std::string refusal = "'" + text + "': not UTF-8, which a PostgreSQL archive cannot hold";
    // The second write drops its writer unfinished when the text is refused, and the connection
    // must still serve the next case.
    const std::vector<std::function<void()>> writes = {
        [&] { insert->Bind(1, std::string_view(text)).Run(); },
        [&] {
          auto writer = Db().WriteRows("texts", columns);
          writer->Add(std::string_view(text)).EndRow();
          writer->Finish();
        },
    };
    for (const auto& write : writes) {
      try {
        write();
        EXPECT_TRUE(serverTakes) << "sent";
      } catch (const QeltaError& error) {
        EXPECT_FALSE(serverTakes) << error.what();
        EXPECT_EQ(std::string(error.what()), refusal);
      }
    }
  }
  std::vector<std::string> kept;
  // No ORDER BY: the comparison counts on the rows of this freshly filled table coming back in the
  // order they were inserted.
  auto select = Db().Prepare("SELECT t FROM texts");
  while (select->Step()) kept.push_back(select->Text(0));
  EXPECT_EQ(kept, taken);
  // Without this count, a judge that refused everything would leave both lists empty and equal.
  EXPECT_EQ(taken.size(), 2u * 8);
}

TEST_F(PostgresConnectionTest, KeepsNanEmptyBytesAndRefusesTextWithNul) {
  Db().Execute("CREATE TABLE kinds (r DOUBLE PRECISION, t TEXT, b BYTEA)");
  const std::array<std::string_view, 3> columns = {"r", "t", "b"};
  // The data pointer of an empty vector may be null, yet the value must arrive as zero bytes and
  // not as NULL.
  const std::vector<std::uint8_t> none;
  auto insert = Db().Prepare("INSERT INTO kinds (r, t, b) VALUES (?1, ?2, ?3)");
  insert->Bind(1, std::numeric_limits<double>::quiet_NaN()).Bind(2, std::string_view("")).Bind(3, std::span(none));
  insert->Run();
  auto writer = Db().WriteRows("kinds", columns);
  writer->Add(std::numeric_limits<double>::quiet_NaN()).Add(std::string_view("")).Add(std::span(none)).EndRow();
  writer->Finish();
  auto select = Db().Prepare("SELECT r, t, b FROM kinds");
  int rows = 0;
  for (; select->Step(); ++rows) {
    EXPECT_TRUE(std::isnan(select->Real(0)));
    EXPECT_FALSE(select->IsNull(1));
    EXPECT_FALSE(select->IsNull(2));
    EXPECT_TRUE(select->Bytes(2).empty());
  }
  EXPECT_EQ(rows, 2);

  // The length is given because a plain C string would end at the NUL, leaving "a".
  const std::string withNul("a\0b", 3);
  EXPECT_THROW(insert->Bind(1, 0.0).Bind(2, std::string_view(withNul)).Run(), QeltaError);
  auto nulWriter = Db().WriteRows("kinds", columns);
  // These calls stand outside the EXPECT_THROW, so the row must be accepted here and the error
  // come from Finish. The writer is still in scope when the count below runs, so a failed Finish
  // has to free the connection.
  nulWriter->Add(0.0).Add(std::string_view(withNul)).AddNull().EndRow();
  EXPECT_THROW(nulWriter->Finish(), QeltaError);
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM kinds"), 2);
}

TEST_F(PostgresConnectionTest, ReadsTheServersOwnTypes) {
  // Each value is read as text, integer, double and bytes. Integers drop the fraction (10000.5
  // gives 10000), stop at the largest int64 when the number is beyond it, and are 0 for NaN; a
  // timestamp's text gives its leading digits, 2026. A boolean reads as 1, and a bytea gives its
  // raw bytes even in a row that comes as text.
  const struct {
    const char* sql;
    std::string text;
    std::int64_t integer;
    double real;
  } cases[] = {
      {"SELECT 12345678901234567890.123456789::numeric", "12345678901234567890.123456789",
       std::numeric_limits<std::int64_t>::max(), 12345678901234567890.123456789},
      {"SELECT -0.000012::numeric", "-0.000012", 0, -0.000012},
      {"SELECT 10000.5::numeric", "10000.5", 10000, 10000.5},
      {"SELECT sum(x) FROM (VALUES (9223372036854775806::bigint), (-9223372036854775807)) v(x)", "-1", -1, -1.0},
      {"SELECT 'NaN'::numeric", "NaN", 0, std::numeric_limits<double>::quiet_NaN()},
      {"SELECT true", "1", 1, 1.0},
      {"SELECT 2.5::real", "2.5", 2, 2.5},
      {"SELECT 30000::smallint", "30000", 30000, 30000.0},
      // A type not read in binary: the whole row comes as text.
      {"SELECT TIMESTAMP '2026-01-02 03:04:05'", "2026-01-02 03:04:05", 2026, 2026.0},
      {"SELECT 0.1::float8, TIMESTAMP '2026-01-02 03:04:05'", "0.1", 0, 0.1},
      {"SELECT '\\x00ff'::bytea, TIMESTAMP '2026-01-02 03:04:05'", std::string("\0\xff", 2), 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto select = Db().Prepare(c.sql);
    ASSERT_TRUE(select->Step());
    EXPECT_EQ(select->Text(0), c.text);
    EXPECT_EQ(select->Int(0), c.integer);
    // NaN is unequal to itself, so EXPECT_EQ could not pass for it.
    if (std::isnan(c.real)) {
      EXPECT_TRUE(std::isnan(select->Real(0)));
    } else {
      EXPECT_EQ(select->Real(0), c.real);
    }
    const auto bytes = select->Bytes(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), c.text);
  }
  // Parameters of other types than bigint and double take their text.
  auto typed = Db().Prepare("SELECT ?1::integer + 1, ?2::numeric * 2, ?3::boolean");
  // The casts make the parameters integer, numeric and boolean. As the text "0.1" the second
  // doubles to exactly 0.2; the binary double's full expansion would show extra digits.
  typed->Bind(1, std::int64_t{5}).Bind(2, 0.1).Bind(3, std::int64_t{1});
  ASSERT_TRUE(typed->Step());
  EXPECT_EQ(typed->Int(0), 6);
  EXPECT_EQ(typed->Text(1), "0.2");
  EXPECT_EQ(typed->Int(2), 1);
}

TEST_F(PostgresConnectionTest, MistakesInBindingAndWritingRowsAreReported) {
  Db().Execute("CREATE TABLE kinds (i BIGINT, r DOUBLE PRECISION)");
  const std::array<std::string_view, 2> columns = {"i", "r"};
  const std::vector<std::uint8_t> bytes = {1, 2};
  // Every writer here is a temporary that goes away without Finish. The cases share one
  // connection, so each must leave it usable for the next.
  const struct {
    const char* name;
    void (*run)(SqlConnection&, std::span<const std::string_view>, std::span<const std::uint8_t>);
    const char* says;
  } mistakes[] = {
      {"a parameter the statement lacks",
       [](SqlConnection& db, auto, auto) { db.Prepare("SELECT i FROM kinds WHERE i = ?1")->Bind(2, std::int64_t{1}); },
       "no parameter ?2"},
      {"bytes for a bigint",
       [](SqlConnection& db, auto, auto b) { db.Prepare("SELECT i FROM kinds WHERE i = ?1")->Bind(1, b); },
       "parameter ?1 is bigint, not bytes"},
      {"a fraction into a bigint column", [](SqlConnection& db, auto c, auto) { db.WriteRows("kinds", c)->Add(1.5); },
       "kinds.i, bigint"},
      {"a short row", [](SqlConnection& db, auto c, auto) { db.WriteRows("kinds", c)->Add(std::int64_t{1}).EndRow(); },
       "a row of 1 values for the 2 columns of kinds"},
      {"a long row",
       [](SqlConnection& db, auto c, auto) { db.WriteRows("kinds", c)->Add(std::int64_t{1}).Add(1.0).AddNull(); },
       "more values than the 2 columns"},
      {"a column that is not there",
       [](SqlConnection& db, auto, auto) {
         const std::array<std::string_view, 1> missing = {"nothing"};
         db.WriteRows("kinds", missing);
       },
       "nothing"},
  };
  for (const auto& mistake : mistakes) {
    SCOPED_TRACE(mistake.name);
    try {
      mistake.run(Db(), columns, bytes);
      ADD_FAILURE() << "no exception";
    } catch (const QeltaError& error) {
      EXPECT_NE(std::string(error.what()).find(mistake.says), std::string::npos) << error.what();
    }
  }
  // The short and the long row had valid values added before the mistake; none of them may have
  // reached the table.
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM kinds"), 0);
}

TEST_F(PostgresConnectionTest, AWriterThatLosesAnUpdateRaceGetsAConflictAndCanRetry) {
  Db().Execute("CREATE TABLE counter (id BIGINT PRIMARY KEY, n BIGINT); INSERT INTO counter VALUES (1, 0)");
  auto late = m_database->Connect();
  late->Begin(SqlTransaction::Write);
  // Has to come before the transaction's first query. At the default level, read committed, the
  // update below would see the new row and succeed instead of conflicting.
  late->Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
  // This read fixes the snapshot at n = 0; the other connection's update then commits behind its
  // back.
  EXPECT_EQ(late->QueryInt("SELECT n FROM counter WHERE id = 1"), 0);
  Db().Execute("UPDATE counter SET n = n + 1 WHERE id = 1");
  auto update = late->Prepare("UPDATE counter SET n = n + 1 WHERE id = ?1");
  update->Bind(1, std::int64_t{1});
  EXPECT_THROW(update->Run(), SqlConflict);
  late->Rollback();
  {
    SqlTransactionScope retry(*late, SqlTransaction::Write);
    // The same prepared statement runs again with its binding of 1 still in place, so both must
    // outlast the rollback. The other connection made n 1, this makes it 2.
    update->Run();
    retry.Commit();
  }
  EXPECT_EQ(Db().QueryInt("SELECT n FROM counter"), 2);
}

TEST_F(PostgresConnectionTest, WriteSkewUnderSerializableFailsTheSecondCommit) {
  Db().Execute("CREATE TABLE duty (doctor TEXT, on_call BIGINT); INSERT INTO duty VALUES ('a', 1), ('b', 1)");
  auto a = m_database->Connect();
  auto b = m_database->Connect();
  for (auto* db : {a.get(), b.get()}) {
    db->Begin(SqlTransaction::Write);
    db->Execute("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
    // Each transaction reads the row the other is about to change. The updates touch different
    // rows, so no lock stops them; only the serializable level notices that the two cannot have
    // run one after the other.
    EXPECT_EQ(db->QueryInt("SELECT count(*) FROM duty WHERE on_call = 1"), 2);
  }
  a->Execute("UPDATE duty SET on_call = 0 WHERE doctor = 'a'");
  b->Execute("UPDATE duty SET on_call = 0 WHERE doctor = 'b'");
  a->Commit();
  EXPECT_THROW(b->Commit(), SqlConflict);
  b->Rollback();
  // Only a's change holds: b's row is still on call.
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM duty WHERE on_call = 1"), 1);
}

TEST_F(PostgresConnectionTest, ADeadlockIsAConflictForOneWriterOnly) {
  Db().Execute("CREATE TABLE pair (id BIGINT PRIMARY KEY, n BIGINT); INSERT INTO pair VALUES (1, 0), (2, 0)");
  std::atomic<int> conflicts = 0;
  // Takes one row, waits until the other writer has taken the other, then
  // asks for that one too.
  auto writer = [&](SqlConnection& db, int mine, int theirs, std::promise<void>& took, std::future<void> other) {
    // The server looks for a deadlock only after a lock wait of this length, so a short one keeps
    // the test quick.
    db.Execute("SET deadlock_timeout = '100ms'");
    db.Begin(SqlTransaction::Write);
    try {
      db.Execute("UPDATE pair SET n = n + 1 WHERE id = " + std::to_string(mine));
      // Told only once the row lock is held. As each writer waits for the other's word before
      // going on, both hold one row when they ask for the second, and the deadlock happens on
      // every run.
      took.set_value();
      other.wait();
      db.Execute("UPDATE pair SET n = n + 1 WHERE id = " + std::to_string(theirs));
      db.Commit();
    } catch (const SqlConflict&) {
      ++conflicts;
      // Gives up the row this writer holds, which lets the other finish.
      db.Rollback();
    }
  };
  auto a = m_database->Connect();
  auto b = m_database->Connect();
  std::promise<void> aTook;
  std::promise<void> bTook;
  auto aFuture = aTook.get_future();
  auto bFuture = bTook.get_future();
  // The futures are crossed: each writer gets its own promise and the other's future. One writer
  // runs here, the other on a thread of its own.
  auto first = std::async(std::launch::async, [&] { writer(*a, 1, 2, aTook, std::move(bFuture)); });
  writer(*b, 2, 1, bTook, std::move(aFuture));
  first.get();
  EXPECT_EQ(conflicts.load(), 1);
  // The survivor added one to both rows and the loser's single update was rolled back: 1 + 1 = 2.
  EXPECT_EQ(Db().QueryInt("SELECT sum(n) FROM pair"), 2);
}

TEST_F(PostgresConnectionTest, ASnapshotBeginsAtBegin) {
  Db().Execute("CREATE TABLE t (x BIGINT)");
  auto other = m_database->Connect();
  SqlTransactionScope snapshot(Db(), SqlTransaction::Snapshot);
  // Committed after Begin but before the first query here. PostgreSQL takes a snapshot at the
  // first query, not at BEGIN, so Begin itself has to bring that about for the count to be 0.
  other->Execute("INSERT INTO t VALUES (1)");
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM t"), 0);
  EXPECT_THROW(Db().Execute("INSERT INTO t VALUES (2)"), QeltaError);  // read only
}

TEST_F(PostgresConnectionTest, ATransactionThatFailedDoesNotCommit) {
  Db().Execute("CREATE TABLE t (x BIGINT)");
  // The second Begin is the one to throw. It must leave the first transaction open and usable, as
  // the insert below goes into it.
  EXPECT_THROW(Db().Begin(SqlTransaction::Write); Db().Begin(SqlTransaction::Write), QeltaError);
  Db().Execute("INSERT INTO t VALUES (1)");
  EXPECT_THROW(Db().Execute("INSERT INTO nowhere VALUES (1)"), QeltaError);
  try {
    // To a COMMIT of a failed transaction the server answers ROLLBACK without an error, so Commit
    // has to read the answer to notice that nothing was kept.
    Db().Commit();
    ADD_FAILURE() << "committed";
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("rolled back"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM t"), 0);
  // No Rollback came in between: the refused Commit must already have ended the old transaction.
  SqlTransactionScope again(Db(), SqlTransaction::Write);
  Db().Execute("INSERT INTO t VALUES (1)");
  again.Commit();
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM t"), 1);
}

TEST_F(PostgresConnectionTest, AReadInsideATransactionHoldsOnlyACursor) {
  Db().Execute("CREATE TABLE t (x BIGINT); INSERT INTO t SELECT generate_series(1, 1000)");
  // The second condition leaves out this query itself, whose own text also contains 'FROM t'.
  const char* openCursors =
      "SELECT count(*) FROM pg_cursors WHERE strpos(statement, 'FROM t') > 0 AND strpos(statement, 'pg_') = 0";
  auto rows = Db().Prepare("SELECT x FROM t ORDER BY x");
  {
    SqlTransactionScope read(Db(), SqlTransaction::Snapshot);
    ASSERT_TRUE(rows->Step());
    // Also shows that another statement can run on the connection while the read is unfinished.
    EXPECT_EQ(Db().QueryInt(openCursors), 1);
    int count = 1;
    while (rows->Step()) ++count;
    EXPECT_EQ(count, 1000);
    // Reading past the last row closes the cursor, without waiting for Reset or the end of the
    // transaction.
    EXPECT_EQ(Db().QueryInt(openCursors), 0);
    rows->Reset();
    ASSERT_TRUE(rows->Step());
    read.Commit();  // with the read unfinished
  }
  // The commit ended the cursor on the server, so the statement must start afresh, now outside a
  // transaction, and give row 1 again.
  rows->Reset();
  ASSERT_TRUE(rows->Step());
  EXPECT_EQ(rows->Int(0), 1);
}

TEST_F(PostgresConnectionTest, ServerNoticesArePrintedNowhere) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // Dropping a missing table with IF EXISTS raises a notice, which libpq prints to stderr unless
  // told otherwise.
  Db().Execute("DROP TABLE IF EXISTS no_such_table");
  // ?1 inside dollar quotes is text, not a parameter.
  Db().Prepare("DO $body$ BEGIN RAISE NOTICE 'notice ?1'; END $body$")->Run();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PostgresConnectionTest, APasswordIsNeverShown) {
  const std::string cluster = m_database->Uri();
  // The cases fail at different points: no server to reach, a URI that does not parse, an unknown
  // parameter, a missing database. %33 is an encoded 3, so the password is looked for in both
  // spellings.
  const struct {
    std::string uri;
    std::string shown;
  } cases[] = {
      {"postgresql://qelta:s3cret@/nodb?host=/nonexistent-qelta&port=1",
       "postgresql://qelta@/nodb?host=/nonexistent-qelta&port=1"},
      {"postgresql:///nodb?password=s3cret&host=/nonexistent-qelta", "postgresql:///nodb?host=/nonexistent-qelta"},
      {"postgresql://qelta:s%33cret@/nodb?host=/nonexistent-qelta", "postgresql://qelta@/nodb?host=/nonexistent-qelta"},
      {"postgresql://qelta:s3cret@[::1/nodb", "postgresql://qelta@[::1/nodb"},
      {"postgresql://qelta:s3cret@/nodb?nonsense=1", "postgresql://qelta@/nodb?nonsense=1"},
      {cluster + "&dbname=no_such_database&password=s3cret", cluster + "&dbname=no_such_database"},
      {"host=/nonexistent-qelta password=s3cret dbname=nodb", "host=/nonexistent-qelta dbname=nodb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    try {
      ConnectPostgres(c.uri);
      ADD_FAILURE() << "connected";
    } catch (const QeltaError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with(c.shown + ": ")) << message;
      // Something must follow the place and its ": ", so that the message also gives a reason.
      EXPECT_GT(message.size(), c.shown.size() + 2) << message;
      EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
      EXPECT_EQ(message.find("s%33cret"), std::string::npos) << message;
    }
  }
  // The test cluster trusts its user and ignores the password.
  auto connected = ConnectPostgres(cluster + "&password=s3cret");
  // An open connection names its place without the password too.
  EXPECT_EQ(connected->What(), cluster);
}

}  // namespace
}  // namespace qelta::archive
