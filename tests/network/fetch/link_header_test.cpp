/*
 * Checks NextPageLink, which picks the address of the "next" relation out of an HTTP Link header.
 * A table of headers with their expected addresses drives one parameterized test, where a header
 * without such a relation gives no value and no error. A second table holds headers that break the
 * syntax and compares the whole text of the QeltaError they cause.
 */
#include "network/fetch/link_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/error.h"

namespace qelta::network {
namespace {

struct LinkCase {
  const char* title;
  const char* header;
  // Empty when the header is well formed but names no next page, which a caller can take as the
  // last page.
  std::optional<std::string> next;
};

const LinkCase LinkCases[] = {
    {"OnlyNext", R"(<https://db.example/api/telemetry/?cursor=b>; rel="next")",
     "https://db.example/api/telemetry/?cursor=b"},
    {"NextAfterPrev", R"(<https://h/p?cursor=a>; rel="prev", <https://h/p?cursor=c>; rel="next")",
     "https://h/p?cursor=c"},
    {"NextBeforeLast", R"(<https://h/p?c=2>; rel="next", <https://h/p?c=9>; rel="last")", "https://h/p?c=2"},
    {"UnquotedAndUpperCase", "<https://h/p?c=2>; REL=Next", "https://h/p?c=2"},
    {"OneOfSeveralRelations", R"(<https://h/p?c=2>; rel="last next")", "https://h/p?c=2"},
    {"CommasAndSemicolonsInTheAddress", R"(<https://h/p?a=1,2;b=3>; rel="prev", <https://h/p?a=4,5;b=6>; rel="next")",
     "https://h/p?a=4,5;b=6"},
    {"OtherParametersFirst", R"(<https://h/p?c=2>; title="a, b; \"c\""; type=application/json; rel="next")",
     "https://h/p?c=2"},
    {"RelativeAddress", R"(</api/telemetry/?cursor=x>;rel=next)", "/api/telemetry/?cursor=x"},
    {"SpacesAndEmptyItems", R"( , <https://h/p?c=1> ;  rel = "next" , )", "https://h/p?c=1"},
    {"OnlyPrev", R"(<https://h/p?c=1>; rel="prev")", std::nullopt},
    {"NextOnlyInAnotherParameter", R"(<https://h/p?c=1>; title="next"; rev="next")", std::nullopt},
    {"SecondRelIgnored", R"(<https://h/p?c=1>; rel="prev"; rel="next")", std::nullopt},
    {"NextWithinAWord", R"(<https://h/p?c=1>; rel="nextpage")", std::nullopt},
    {"Empty", "", std::nullopt},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkCase. Failures then show the header instead of raw bytes.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.header; }

class NextPageLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(NextPageLinkTest, FindsTheNextRelation) { EXPECT_EQ(NextPageLink(GetParam().header), GetParam().next); }

// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Headers, NextPageLinkTest, testing::ValuesIn(LinkCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Positions count from 1. In the third header the opening quote is character 20 and the text ends
// at 24, so the missing closing quote is reported at 25, one past the end.
TEST(NextPageLink, RefusesMalformedHeadersWithWhereItWentWrong) {
  const struct {
    const char* header;
    const char* message;
  } cases[] = {
      {R"(https://h/p; rel="next")", "malformed Link header 'https://h/p; rel=\"next\"': expected '<' at character 1"},
      {R"(<https://h/p; rel="next")",
       "malformed Link header '<https://h/p; rel=\"next\"': no '>' after '<' at character 1"},
      {R"(<https://h/p>; rel="next)",
       "malformed Link header '<https://h/p>; rel=\"next': a quoted string without its "
       "closing '\"' at character 25"},
      {R"(<https://h/p> rel="next")",
       "malformed Link header '<https://h/p> rel=\"next\"': expected ',' between links at "
       "character 15"},
      {R"(<https://h/p>; ="next")",
       "malformed Link header '<https://h/p>; =\"next\"': a parameter without a name at "
       "character 16"},
  };
  for (const auto& c : cases) {
    try {
      NextPageLink(c.header);
      ADD_FAILURE() << "accepted " << c.header;
    } catch (const QeltaError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace qelta::network
