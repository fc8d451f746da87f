// The PostgreSQL engine's handling of text it is given: statements written
// with ?N, and connection URIs that may carry a password.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/sql/postgres_sql_text.h"
#include "archive/sql/postgres_uri.h"

namespace qelta::archive {
namespace {

TEST(PostgresSqlText, ParametersAreTranslatedOnlyOutsideQuotesAndComments) {
  const struct {
    const char* sql;
    const char* translated;
    int parameters;
  } cases[] = {
      {"SELECT ?1, ?2", "SELECT $1, $2", 2},
      {"SELECT ?12 + ?3", "SELECT $12 + $3", 12},
      {"SELECT '?1', ?1", "SELECT '?1', $1", 1},
      {"SELECT 'it''s ?1', ?2", "SELECT 'it''s ?1', $2", 2},
      {"SELECT E'\\' ?1', ?2", "SELECT E'\\' ?1', $2", 2},
      {"SELECT '\\', ?1", "SELECT '\\', $1", 1},
      {"SELECT \"a?1\"\"?2\" FROM t", "SELECT \"a?1\"\"?2\" FROM t", 0},
      {"SELECT 1 -- ?1\n, ?2", "SELECT 1 -- ?1\n, $2", 2},
      {"SELECT /* ?1 /* ?2 */ ?3 */ ?4", "SELECT /* ?1 /* ?2 */ ?3 */ $4", 4},
      {"DO $$ ?1 $$; SELECT ?1", "DO $$ ?1 $$; SELECT $1", 1},
      {"DO $tag$ ?1 $$ ?2 $tag$ ?3", "DO $tag$ ?1 $$ ?2 $tag$ $3", 3},
      {"SELECT data ? 'key', ?1", "SELECT data ? 'key', $1", 1},
      {"SELECT 'unterminated ?1", "SELECT 'unterminated ?1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const PostgresSqlText text = TranslateParameters(c.sql);
    EXPECT_EQ(text.sql, c.translated);
    EXPECT_EQ(text.parameterCount, c.parameters);
  }
}

TEST(PostgresSqlText, OnlyPlainQueriesRunThroughACursor) {
  const struct {
    const char* sql;
    bool plain;
  } cases[] = {
      {"SELECT 1", true},
      {"  select x FROM t", true},
      {"(SELECT 1) UNION (SELECT 2)", true},
      {"-- the trend\n/* of a channel */ SELECT 1", true},
      {"VALUES (1), (2)", true},
      {"TABLE beacons", true},
      {"INSERT INTO t VALUES (1) RETURNING id", false},
      {"WITH gone AS (DELETE FROM t RETURNING *) SELECT count(*) FROM gone", false},
      {"WITH recent AS (SELECT * FROM t WHERE note <> 'update') SELECT count(*) FROM recent", true},
      {"WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x", false},
      {"SELECTION", false},
      {"'SELECT'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(IsPlainQuery(c.sql), c.plain);
  }
}

TEST(PostgresUri, PasswordsAreTakenOutOfWhatIsShown) {
  const struct {
    const char* uri;
    const char* shown;
    std::vector<std::string> passwords;
  } cases[] = {
      {"postgresql://host/db", "postgresql://host/db", {}},
      {"postgresql://user@host/db", "postgresql://user@host/db", {}},
      {"postgresql://user:secret@host:5432/db", "postgresql://user@host:5432/db", {"secret"}},
      {"postgresql://user:p%40ss@host/db", "postgresql://user@host/db", {"p%40ss", "p@ss"}},
      {"postgresql://user:a@b@host/db", "postgresql://user@b@host/db", {"a"}},
      {"postgresql://u:pw@h1,h2/db?sslmode=require", "postgresql://u@h1,h2/db?sslmode=require", {"pw"}},
      {"postgresql:///db?host=/tmp&password=secret", "postgresql:///db?host=/tmp", {"secret"}},
      {"postgresql:///db?password=secret&host=/tmp", "postgresql:///db?host=/tmp", {"secret"}},
      {"postgresql:///db?password=secret", "postgresql:///db", {"secret"}},
      {"postgresql://:secret@/db?host=/tmp", "postgresql://@/db?host=/tmp", {"secret"}},
      {"postgresql://h/db?x=1#user:pw@", "postgresql://h/db?x=1#user:pw@", {}},
      {"host=/tmp password=secret dbname=db", "host=/tmp dbname=db", {"secret"}},
      {"password = 'a b\\' c' host=h", "host=h", {"'a b\\' c'", "a b\\' c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(UriWithoutPassword(c.uri), c.shown);
    EXPECT_EQ(PasswordsIn(c.uri), c.passwords);
  }
  EXPECT_EQ(WithoutPasswords("user:secret and p@ss", {"secret", "p@ss"}), "user:*** and ***");
}

// A password is masked wherever it stands as a token of its own, and only
// there: inside a longer word it is left, so that the message still reads.
TEST(PostgresUri, APasswordIsMaskedWhereItStandsAlone) {
  const struct {
    const char* message;
    std::vector<std::string> passwords;
    const char* masked;
  } cases[] = {
      {"FATAL:  password authentication failed", {"pa"}, "FATAL:  password authentication failed"},
      {"connection to server on socket", {"ser"}, "connection to server on socket"},
      {"pa", {"pa"}, "***"},
      {"pa pa", {"pa"}, "*** ***"},
      {"papa pa", {"pa"}, "papa ***"},
      {"postgresql://station:pa@/team failed", {"pa"}, "postgresql://station:***@/team failed"},
      {"password=pa&host=h", {"pa"}, "password=***&host=h"},
      {"\"pa\"", {"pa"}, "\"***\""},
      {"pa1 1pa pa_ pa\xC3\xA9", {"pa"}, "pa1 1pa ***_ ***\xC3\xA9"},
      // A password that begins or ends with punctuation is a token at that
      // end whatever stands beside it.
      {"user:p@ss@host", {"p@ss"}, "user:***@host"},
      {"x@pa", {"@pa"}, "x***"},
      {"pa-x", {"pa-"}, "***x"},
      {"a***b", {"*"}, "a*********b"},
      {"nothing here", {""}, "nothing here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(WithoutPasswords(c.message, c.passwords), c.masked);
  }
}

}  // namespace
}  // namespace qelta::archive
