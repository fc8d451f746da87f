// The archive's SQL interface as every engine must honour it: each case
// runs on each engine through SqlConnection alone.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_file.h"
#include "archive/sql/sql_connection.h"
#include "postgres_test_database.h"
#include "temp_dir.h"

namespace qelta::archive {
namespace {

// Where a case's archive lives: every Connect reaches the same one.
class SqlPlace {
 public:
  virtual ~SqlPlace() = default;
  virtual std::unique_ptr<SqlConnection> Connect() = 0;
};

class PostgresPlace final : public SqlPlace {
 public:
  explicit PostgresPlace(std::unique_ptr<qelta::testing::PostgresTestDatabase> database)
      : m_database(std::move(database)) {}
  std::unique_ptr<SqlConnection> Connect() override { return m_database->Connect(); }

 private:
  std::unique_ptr<qelta::testing::PostgresTestDatabase> m_database;
};

// An archive file of the case's own, as the archive opens it (write-ahead
// log and all).
class SqlitePlace final : public SqlPlace {
 public:
  std::unique_ptr<SqlConnection> Connect() override { return OpenArchiveFile(m_dir.File("archive.sqlite")); }

 private:
  qelta::testing::TempDir m_dir;
};

std::unique_ptr<SqlPlace> MakeSqlitePlace() { return std::make_unique<SqlitePlace>(); }

// Null when the test cluster is not there.
std::unique_ptr<SqlPlace> MakePostgresPlace() {
  auto database = qelta::testing::PostgresTestDatabase::Make();
  if (!database) return nullptr;
  return std::make_unique<PostgresPlace>(std::move(database));
}

struct Engine {
  const char* name;
  std::unique_ptr<SqlPlace> (*make)();
};

void PrintTo(const Engine& engine, std::ostream* out) { *out << engine.name; }

class SqlConnectionCases : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    m_place = GetParam().make();
    if (!m_place) QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES();
    m_db = m_place->Connect();
  }

  SqlConnection& Db() { return *m_db; }

  // One column of each kind the archive stores.
  void CreateKinds() {
    const SqlDialect& dialect = Db().Dialect();
    Db().Execute("CREATE TABLE kinds (id " + std::string(dialect.idColumn) + ", i BIGINT, r " +
                 std::string(dialect.doubleType) + ", t TEXT, b " + std::string(dialect.bytesType) + ")");
  }

  std::unique_ptr<SqlPlace> m_place;
  std::unique_ptr<SqlConnection> m_db;
};

constexpr std::array<std::string_view, 4> KindColumns = {"i", "r", "t", "b"};

struct Row {
  std::optional<std::int64_t> i;
  std::optional<double> r;
  std::optional<std::string> t;
  std::optional<std::vector<std::uint8_t>> b;
};

std::vector<Row> AwkwardRows() {
  std::vector<std::uint8_t> everyByte(256);
  std::iota(everyByte.begin(), everyByte.end(), 0);
  using Limits = std::numeric_limits<double>;
  using Bytes = std::vector<std::uint8_t>;
  return {
      {std::numeric_limits<std::int64_t>::min(), -0.0, "", Bytes{0x00}},
      {std::numeric_limits<std::int64_t>::max(), Limits::denorm_min(), "it's \"quoted\"", Bytes{0xFF}},
      {0, -Limits::denorm_min(), "?1 and ?2, $1", Bytes{0x00, 0xFF, 0x00}},
      {-1, Limits::min(), "line\nbreak\ttab\\", everyByte},
      {(std::int64_t{1} << 53) + 1, Limits::max(), "\u00fcn\u00efc\u00f8d\u00e9 \u2713", Bytes(76, 0xAA)},
      {42, Limits::infinity(), "-- not a comment /* nor this", Bytes{'\\', 'x', '0', '0'}},
      {7, -Limits::infinity(), "'; DROP TABLE kinds; --", Bytes{'\''}},
      {8, 0.1, "0.1", Bytes{1}},
      {9, 1.0 / 3.0, "x", Bytes{2}},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
}

std::span<const std::uint8_t> Span(const std::vector<std::uint8_t>& bytes) { return bytes; }

void InsertByStatements(SqlConnection& db, const std::vector<Row>& rows) {
  auto insert = db.Prepare("INSERT INTO kinds (i, r, t, b) VALUES (?1, ?2, ?3, ?4)");
  for (const Row& row : rows) {
    insert->Bind(1, row.i).Bind(2, row.r);
    row.t ? insert->Bind(3, *row.t) : insert->BindNull(3);
    row.b ? insert->Bind(4, Span(*row.b)) : insert->BindNull(4);
    insert->Run();
  }
}

void InsertByRowWriter(SqlConnection& db, const std::vector<Row>& rows) {
  auto writer = db.WriteRows("kinds", KindColumns);
  for (const Row& row : rows) {
    writer->Add(row.i);
    row.r ? writer->Add(*row.r) : writer->AddNull();
    row.t ? writer->Add(std::string_view(*row.t)) : writer->AddNull();
    row.b ? writer->Add(Span(*row.b)) : writer->AddNull();
    writer->EndRow();
  }
  writer->Finish();
}

std::vector<Row> ReadKinds(SqlConnection& db) {
  std::vector<Row> rows;
  auto select = db.Prepare("SELECT i, r, t, b FROM kinds ORDER BY id");
  while (select->Step()) {
    Row& row = rows.emplace_back();
    row.i = select->OptionalInt(0);
    row.r = select->OptionalReal(1);
    if (!select->IsNull(2)) row.t = select->Text(2);
    if (!select->IsNull(3)) {
      const auto bytes = select->Bytes(3);
      row.b.emplace(bytes.begin(), bytes.end());
    }
  }
  return rows;
}

std::optional<std::uint64_t> Bits(std::optional<double> value) {
  return value ? std::optional<std::uint64_t>(std::bit_cast<std::uint64_t>(*value)) : std::nullopt;
}

// SQLite keeps a REAL of -0.0 as 0 (the archive writes +0.0 on both engines
// for that reason); every other value comes back bit for bit.
std::optional<std::uint64_t> StoredBits(std::optional<double> value, SqlEngine engine) {
  if (value && *value == 0.0 && engine == SqlEngine::Sqlite) return Bits(0.0);
  return Bits(value);
}

void ExpectSameRows(const std::vector<Row>& expected, const std::vector<Row>& actual,
                    SqlEngine engine = SqlEngine::PostgreSql) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    EXPECT_EQ(actual[n].i, expected[n].i);
    EXPECT_EQ(Bits(actual[n].r), StoredBits(expected[n].r, engine));  // bit for bit: subnormals
    EXPECT_EQ(actual[n].t, expected[n].t);
    EXPECT_EQ(actual[n].b, expected[n].b);
  }
}

TEST_P(SqlConnectionCases, ValuesRoundTripExactlyThroughStatementsAndTheRowWriter) {
  const struct {
    const char* way;
    void (*insert)(SqlConnection&, const std::vector<Row>&);
  } ways[] = {{"prepared inserts", InsertByStatements}, {"row writer", InsertByRowWriter}};
  const std::vector<Row> rows = AwkwardRows();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    CreateKinds();
    {
      SqlTransactionScope write(Db(), SqlTransaction::Write);
      way.insert(Db(), rows);
      write.Commit();
    }
    ExpectSameRows(rows, ReadKinds(Db()), Db().Engine());
    {
      // Inside a transaction a read may take another path (a cursor).
      SqlTransactionScope read(Db(), SqlTransaction::Snapshot);
      ExpectSameRows(rows, ReadKinds(Db()), Db().Engine());
    }
    Db().Execute("DROP TABLE kinds");
  }
}

TEST_P(SqlConnectionCases, ColumnsConvertAndNullReadsAsZeroOrEmpty) {
  CreateKinds();
  Db().Execute("INSERT INTO kinds (i, r, t, b) VALUES (42, -2.75, '17', NULL)");
  auto select = Db().Prepare("SELECT i, r, t, b FROM kinds");
  ASSERT_TRUE(select->Step());
  EXPECT_EQ(select->Real(0), 42.0);
  EXPECT_EQ(select->Text(0), "42");
  EXPECT_EQ(select->Int(1), -2);
  EXPECT_EQ(select->Int(2), 17);
  EXPECT_TRUE(select->IsNull(3));
  EXPECT_EQ(select->Int(3), 0);
  EXPECT_EQ(select->Real(3), 0.0);
  EXPECT_EQ(select->Text(3), "");
  EXPECT_TRUE(select->Bytes(3).empty());
  EXPECT_EQ(select->OptionalInt(3), std::nullopt);
  EXPECT_FALSE(select->Step());
}

TEST_P(SqlConnectionCases, QuestionMarksInQuotesAndCommentsAreNotParameters) {
  Db().Execute("CREATE TABLE \"odd?1\" (\"col?2\" TEXT)");
  Db().Execute("INSERT INTO \"odd?1\" VALUES ('x')");
  auto select = Db().Prepare(
      "SELECT ?2, '?1 it''s', ?1, \"col?2\" /* ?3 */ FROM \"odd?1\" -- ?4\n"
      "WHERE \"col?2\" <> ?2");
  select->Bind(1, std::int64_t{7}).Bind(2, std::string_view("two"));
  ASSERT_TRUE(select->Step());
  EXPECT_EQ(select->Text(0), "two");
  EXPECT_EQ(select->Text(1), "?1 it's");
  EXPECT_EQ(select->Int(2), 7);
  EXPECT_EQ(select->Text(3), "x");
  EXPECT_FALSE(select->Step());
  // Bindings are kept across a reset.
  select->Reset();
  ASSERT_TRUE(select->Step());
  EXPECT_EQ(select->Text(0), "two");
}

std::array<std::uint8_t, 8> BigEndian(std::int64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  for (int n = 0; n < 8; ++n) bytes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(value >> (56 - 8 * n));
  return bytes;
}

TEST_P(SqlConnectionCases, RowWriterTakesManyRowsWithOtherStatementsBetween) {
  constexpr std::int64_t Count = 100'000;
  CreateKinds();
  {
    SqlTransactionScope write(Db(), SqlTransaction::Write);
    auto writer = Db().WriteRows("kinds", KindColumns);
    auto count = Db().Prepare("SELECT count(*) FROM kinds");
    for (std::int64_t i = 0; i < Count; ++i) {
      const auto bytes = BigEndian(i);
      writer->Add(i).Add(static_cast<double>(i) * 0.5 + 1.0 / 3.0).Add(std::string_view(std::to_string(i)));
      writer->Add(std::span<const std::uint8_t>(bytes)).EndRow();
      if (i % 25'000 == 0) {
        ASSERT_TRUE(count->Step());
        count->Reset();
      }
    }
    writer->Finish();
    write.Commit();
  }
  SqlTransactionScope read(Db(), SqlTransaction::Snapshot);
  auto select = Db().Prepare("SELECT i, r, t, b FROM kinds ORDER BY id");
  std::int64_t i = 0;
  for (; select->Step(); ++i) {
    ASSERT_EQ(select->Int(0), i);
    ASSERT_EQ(select->Real(1), static_cast<double>(i) * 0.5 + 1.0 / 3.0);
    ASSERT_EQ(select->Text(2), std::to_string(i));
    const auto bytes = select->Bytes(3);
    const auto expected = BigEndian(i);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end())) << "row " << i;
  }
  EXPECT_EQ(i, Count);
}

TEST_P(SqlConnectionCases, ReadInsideATransactionLetsOtherStatementsRunBetweenRows) {
  constexpr std::int64_t Count = 1'500;
  CreateKinds();
  Db().Execute("CREATE TABLE seen (i BIGINT, doubled BIGINT)");
  {
    auto writer = Db().WriteRows("kinds", KindColumns);
    for (std::int64_t i = 0; i < Count; ++i)
      writer->Add(i).Add(0.0).Add(std::string_view(std::to_string(i))).AddNull().EndRow();
    writer->Finish();
  }
  SqlTransactionScope write(Db(), SqlTransaction::Write);
  auto rows = Db().Prepare("SELECT i FROM kinds ORDER BY i");
  auto lookup = Db().Prepare("SELECT t FROM kinds WHERE i = ?1");
  auto note = Db().Prepare("INSERT INTO seen (i, doubled) VALUES (?1, ?2)");
  std::int64_t expected = 0;
  for (; rows->Step(); ++expected) {
    const std::int64_t i = rows->Int(0);
    ASSERT_EQ(i, expected);
    lookup->Bind(1, i);
    ASSERT_TRUE(lookup->Step());
    ASSERT_EQ(lookup->Text(0), std::to_string(i));
    lookup->Reset();
    note->Bind(1, i).Bind(2, 2 * i);
    note->Run();
  }
  EXPECT_EQ(expected, Count);
  // A read reset halfway starts again from its first row.
  rows->Reset();
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(rows->Step());
  rows->Reset();
  ASSERT_TRUE(rows->Step());
  EXPECT_EQ(rows->Int(0), 0);
  rows->Reset();
  write.Commit();
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM seen"), Count);
  EXPECT_EQ(Db().QueryInt("SELECT sum(doubled) FROM seen"), Count * (Count - 1));
}

TEST_P(SqlConnectionCases, SnapshotDoesNotSeeALaterCommit) {
  CreateKinds();
  Db().Execute("INSERT INTO kinds (i) VALUES (1)");
  auto other = m_place->Connect();
  SqlTransactionScope snapshot(Db(), SqlTransaction::Snapshot);
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM kinds"), 1);
  {
    SqlTransactionScope write(*other, SqlTransaction::Write);
    other->Execute("INSERT INTO kinds (i) VALUES (2)");
    write.Commit();
  }
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM kinds"), 1);
  snapshot.Commit();
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM kinds"), 2);
}

// Inserts key 7 in a transaction of its own; true when the row went in.
bool InsertKey(SqlConnection& db, std::string_view writer, std::promise<void>* inserted) {
  SqlTransactionScope write(db, SqlTransaction::Write);
  auto insert = db.Prepare("INSERT INTO keys (k, writer) VALUES (?1, ?2) ON CONFLICT (k) DO NOTHING RETURNING id");
  insert->Bind(1, std::int64_t{7}).Bind(2, writer);
  const bool added = insert->Step();
  insert->Reset();
  if (inserted != nullptr) {
    inserted->set_value();
    // Keep the transaction open while the other writer tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  write.Commit();
  return added;
}

TEST_P(SqlConnectionCases, TwoWritersOfOneKeyAtOnceKeepOneRow) {
  Db().Execute("CREATE TABLE keys (id " + std::string(Db().Dialect().idColumn) +
               ", k BIGINT NOT NULL UNIQUE, writer TEXT)");
  auto first = m_place->Connect();
  auto second = m_place->Connect();
  std::promise<void> firstInserted;
  auto firstAdded = std::async(std::launch::async, [&] { return InsertKey(*first, "first", &firstInserted); });
  firstInserted.get_future().wait();
  const bool secondAdded = InsertKey(*second, "second", nullptr);
  EXPECT_TRUE(firstAdded.get());
  EXPECT_FALSE(secondAdded);
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM keys"), 1);
  auto writer = Db().Prepare("SELECT writer FROM keys");
  ASSERT_TRUE(writer->Step());
  EXPECT_EQ(writer->Text(0), "first");
}

TEST_P(SqlConnectionCases, FailuresNameTheArchive) {
  Db().Execute("CREATE TABLE keys (k BIGINT NOT NULL UNIQUE)");
  Db().Execute("INSERT INTO keys (k) VALUES (1)");
  const struct {
    const char* name;
    void (*run)(SqlConnection&);
  } failures[] = {
      {"a statement the engine cannot read", [](SqlConnection& db) { db.Prepare("SELEC 1"); }},
      {"a table that is not there", [](SqlConnection& db) { db.Execute("INSERT INTO nowhere VALUES (1)"); }},
      {"a duplicate key", [](SqlConnection& db) { db.Prepare("INSERT INTO keys (k) VALUES (1)")->Run(); }},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    try {
      failure.run(Db());
      ADD_FAILURE() << "no exception";
    } catch (const SqlConflict& conflict) {
      ADD_FAILURE() << "a conflict: " << conflict.what();
    } catch (const QeltaError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with(Db().What() + ": ")) << message;
      EXPECT_GT(message.size(), Db().What().size() + 2) << message;
    }
  }
  EXPECT_EQ(Db().QueryInt("SELECT count(*) FROM keys"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlConnectionCases,
                         ::testing::Values(Engine{"Sqlite", MakeSqlitePlace}, Engine{"PostgreSql", MakePostgresPlace}),
                         [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelta::archive
