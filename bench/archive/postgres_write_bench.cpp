// Beacon-shaped rows into a PostgreSQL server over its Unix socket: the
// row writer (binary COPY) with 1,000,000 rows, and one prepared INSERT a
// row, each in one transaction. A row is what the archive keeps of a
// beacon: its 76 bytes (unique), a few integers and the 39 channels.
//
// Needs a server: QELTA_BENCH_POSTGRES_URI (or the tests' variable,
// QELTA_TEST_POSTGRES_URI); bench/postgres_write.sh starts a private
// cluster for it. Without one it says so and does nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sql/postgres_connection.h"

namespace qelta::bench {
namespace {

constexpr int Channels = 39;
constexpr std::size_t BeaconBytes = 76;
const char* const Table = "bench_beacons";

std::string ServerUri() {
  for (const char* name : {"QELTA_BENCH_POSTGRES_URI", "QELTA_TEST_POSTGRES_URI"}) {
    if (const char* uri = std::getenv(name); uri != nullptr && *uri != '\0') return uri;
  }
  return {};
}

std::string& Uri() {
  static std::string uri;
  return uri;
}

std::vector<std::string> ColumnNames() {
  std::vector<std::string> names = {"telemetry", "sat_time", "received_ms", "decoding"};
  for (int c = 1; c <= Channels; ++c) names.push_back("c" + std::to_string(c));
  return names;
}

// A fresh, empty table.
std::unique_ptr<archive::SqlConnection> FreshTable() {
  auto db = archive::ConnectPostgres(Uri());
  const archive::SqlDialect& dialect = db->Dialect();
  std::string sql = "DROP TABLE IF EXISTS " + std::string(Table) + "; CREATE TABLE " + Table + " (id " +
                    std::string(dialect.idColumn) + ", telemetry " + std::string(dialect.bytesType) +
                    " NOT NULL UNIQUE, sat_time BIGINT NOT NULL, received_ms BIGINT, decoding BIGINT NOT NULL";
  for (int c = 1; c <= Channels; ++c) sql += ", c" + std::to_string(c) + " " + std::string(dialect.doubleType);
  db->Execute(sql + ")");
  return db;
}

// The n-th beacon: distinct bytes, plausible numbers.
struct Beacon {
  std::array<std::uint8_t, BeaconBytes> bytes{};
  std::int64_t satTime = 0;
  std::int64_t receivedMs = 0;
  std::array<double, Channels> values{};
};

Beacon MakeBeacon(std::int64_t n) {
  Beacon beacon;
  for (std::size_t i = 0; i < BeaconBytes; ++i) beacon.bytes[i] = static_cast<std::uint8_t>((n >> (8 * (i % 8))) + i);
  beacon.satTime = 100'000 + n * 10;
  beacon.receivedMs = 1'700'000'000'000 + n * 10'000;
  for (int c = 0; c < Channels; ++c)
    beacon.values[static_cast<std::size_t>(c)] = static_cast<double>(n % 4096) * 0.01 + c;
  return beacon;
}

// CPU seconds the connection's server process has used, read from /proc
// (a server on this machine); negative when it cannot be read. On a
// machine shared with other work this says what the time alone cannot.
double ServerCpuSeconds(archive::SqlConnection& db) {
  const std::int64_t pid = db.QueryInt("SELECT pg_backend_pid()");
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t afterName = stat.rfind(')');
  if (afterName == std::string::npos) return -1;
  // After the name: state, then fields 4 to 13, then utime and stime.
  std::istringstream fields(stat.substr(afterName + 2));
  std::string field;
  for (int n = 3; n <= 13 && fields >> field; ++n) {
  }
  double user = 0;
  double system = 0;
  if (!(fields >> user >> system)) return -1;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Report(benchmark::State& state, archive::SqlConnection& db, std::int64_t rows) {
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["bytes/row"] =
      static_cast<double>(db.QueryInt("SELECT pg_total_relation_size('" + std::string(Table) + "')")) /
      static_cast<double>(rows);
}

// Times write on a fresh table each iteration, and reports the rows a
// second, the table's bytes a row and the server's CPU meanwhile (the
// table's making and the CPU readings not timed).
template <typename Write>
void TimeWrites(benchmark::State& state, std::int64_t rows, const Write& write) {
  std::unique_ptr<archive::SqlConnection> db;
  double serverCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db = FreshTable();
    serverCpu -= ServerCpuSeconds(*db);
    state.ResumeTiming();
    archive::SqlTransactionScope transaction(*db, archive::SqlTransaction::Write);
    write(*db);
    transaction.Commit();
    state.PauseTiming();
    serverCpu += ServerCpuSeconds(*db);
    state.ResumeTiming();
  }
  Report(state, *db, rows);
  state.counters["server cpu s"] = serverCpu;
}

void BM_RowWriter(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  const std::vector<std::string> names = ColumnNames();
  const std::vector<std::string_view> columns(names.begin(), names.end());
  TimeWrites(state, rows, [&](archive::SqlConnection& db) {
    auto writer = db.WriteRows(Table, columns);
    for (std::int64_t n = 0; n < rows; ++n) {
      const Beacon beacon = MakeBeacon(n);
      writer->Add(std::span<const std::uint8_t>(beacon.bytes)).Add(beacon.satTime).Add(beacon.receivedMs);
      writer->Add(std::int64_t{1});
      for (const double value : beacon.values) writer->Add(value);
      writer->EndRow();
    }
    writer->Finish();
  });
}
BENCHMARK(BM_RowWriter)->Arg(1'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PreparedInserts(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  std::string sql = "INSERT INTO " + std::string(Table) + " (";
  std::string values;
  const std::vector<std::string> names = ColumnNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + names[i];
    values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
  }
  sql += ") VALUES (" + values + ")";
  TimeWrites(state, rows, [&](archive::SqlConnection& db) {
    auto insert = db.Prepare(sql);
    for (std::int64_t n = 0; n < rows; ++n) {
      const Beacon beacon = MakeBeacon(n);
      insert->Bind(1, std::span<const std::uint8_t>(beacon.bytes)).Bind(2, beacon.satTime).Bind(3, beacon.receivedMs);
      insert->Bind(4, std::int64_t{1});
      for (int c = 0; c < Channels; ++c) insert->Bind(5 + c, beacon.values[static_cast<std::size_t>(c)]);
      insert->Run();
    }
  });
}
BENCHMARK(BM_PreparedInserts)->Arg(100'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench

int main(int argc, char** argv) {
  qelta::bench::Uri() = qelta::bench::ServerUri();
  if (qelta::bench::Uri().empty()) {
    std::puts("no PostgreSQL server: set QELTA_BENCH_POSTGRES_URI (bench/postgres_write.sh starts one); skipped");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  {
    auto db = qelta::archive::ConnectPostgres(qelta::bench::Uri());
    db->Execute("DROP TABLE IF EXISTS " + std::string(qelta::bench::Table));
  }
  return 0;
}
