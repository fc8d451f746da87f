// The sender against the network database's stand-in on 127.0.0.1: every
// frame arrives once with its exact body, whatever the server did before.
#include "network/qt/forwarder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include <QCoreApplication>

#include <chrono>
#include <set>
#include <thread>

#include "model/error.h"
#include "network/outbox.h"
#include "network/sids_body.h"
#include "sids_stand_in.h"
#include "file_size_limit.h"
#include "temp_dir.h"

namespace qelta::network {
namespace {

using namespace std::chrono_literals;
using testing::Post;
using testing::SidsStandIn;
using testing::TempDir;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "forwarder_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

Station TestStation() {
  Station station;
  station.callsign = "JA1ZZZ";
  station.latitude = 35.68;
  station.longitude = 139.76;
  station.norad = 12345;
  return station;
}

ForwarderOptions Options(const TempDir& dir, const std::string& url) {
  EnsureApplication();
  ForwarderOptions options;
  options.outboxPath = dir.File("outbox.sqlite");
  options.servers = {url};
  options.station = TestStation();
  options.timeoutMs = 1000;
  return options;
}

std::vector<std::uint8_t> FrameNumber(int i) {
  std::vector<std::uint8_t> frame(92, 0x40);
  frame[0] = 0x94;
  frame[90] = static_cast<std::uint8_t>(i >> 8);
  frame[91] = static_cast<std::uint8_t>(i);
  return frame;
}

constexpr std::int64_t FirstMs = 1'767'323'045'000;

void TakeFrames(Forwarder& forwarder, int from, int to) {
  for (int i = from; i < to; ++i) forwarder.Take(FrameNumber(i), FirstMs + i * 10'000);
}

std::multiset<std::string> Bodies(const std::vector<Post>& posts, int status) {
  std::multiset<std::string> bodies;
  for (const Post& post : posts) {
    if (post.status == status) bodies.insert(post.body);
  }
  return bodies;
}

std::multiset<std::string> ExpectedBodies(int from, int to) {
  std::multiset<std::string> bodies;
  for (int i = from; i < to; ++i) bodies.insert(SidsBody(FrameNumber(i), FirstMs + i * 10'000, TestStation()));
  return bodies;
}

template <typename Condition>
bool WaitFor(const Condition& condition) {
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(Forwarder, DeliversEveryFrameOnceWithItsExactBody) {
  TempDir dir;
  SidsStandIn server;
  Forwarder forwarder(Options(dir, server.Url()));
  TakeFrames(forwarder, 0, 40);
  ASSERT_TRUE(server.WaitForPosts(201, 40));
  ASSERT_TRUE(WaitFor([&] { return forwarder.Counts().forwarded == 40; }));
  EXPECT_EQ(forwarder.StatusText(), "forwarded 40, waiting 0");
  forwarder.Stop();
  const auto posts = server.Posts();
  EXPECT_EQ(posts.size(), 40u);
  EXPECT_EQ(Bodies(posts, 201), ExpectedBodies(0, 40));
  EXPECT_EQ(Outbox(dir.File("outbox.sqlite")).Counts(server.Url()).sent, 40);
}

// The server is down for the first half of the pass, and the program is
// ended and started again meanwhile: every frame arrives exactly once once
// the server is back.
TEST(Forwarder, KeepsFramesWhileTheServerIsDownAcrossARestart) {
  TempDir dir;
  SidsStandIn server;
  const std::string url = server.Url();
  server.Stop();
  {
    Forwarder first(Options(dir, url));
    TakeFrames(first, 0, 15);
    ASSERT_TRUE(WaitFor([&] { return first.Counts().failuresInARow > 0; }));
    first.Stop();
    EXPECT_EQ(first.StatusText(), "forwarded 0, waiting 15");
  }
  Forwarder second(Options(dir, url));
  TakeFrames(second, 15, 20);
  std::this_thread::sleep_for(300ms);
  server.Start();
  TakeFrames(second, 20, 30);
  ASSERT_TRUE(server.WaitForPosts(201, 30));
  ASSERT_TRUE(WaitFor([&] { return second.Counts().waiting == 0; }));
  std::this_thread::sleep_for(1500ms);  // nothing comes twice
  second.Stop();
  EXPECT_EQ(Bodies(server.Posts(), 201), ExpectedBodies(0, 30));
  EXPECT_EQ(server.Posts().size(), 30u);
  EXPECT_EQ(second.Counts().forwarded, 30);
}

TEST(Forwarder, RecordsRefusalsAndNeverSendsThemAgain) {
  TempDir dir;
  SidsStandIn server;
  server.Behave("refuse frame rejected: unknown satellite");
  Forwarder forwarder(Options(dir, server.Url()));
  TakeFrames(forwarder, 0, 5);
  ASSERT_TRUE(server.WaitForPosts(400, 5));
  ASSERT_TRUE(WaitFor([&] { return forwarder.Counts().refused == 5; }));
  server.Behave("accept");
  std::this_thread::sleep_for(2500ms);
  forwarder.Stop();
  EXPECT_EQ(server.Posts().size(), 5u);
  EXPECT_EQ(forwarder.StatusText(), "forwarded 0, waiting 0, refused 5");
  Outbox outbox(dir.File("outbox.sqlite"));
  const auto refusals = outbox.Refusals(server.Url());
  ASSERT_EQ(refusals.size(), 5u);
  EXPECT_EQ(refusals[0].reason, "HTTP 400: frame rejected: unknown satellite");
  EXPECT_EQ(refusals[0].receivedMs, FirstMs);
  EXPECT_EQ(refusals[0].frame, FrameNumber(0));
}

// A server error, a request to slow down, a connection closed in the middle
// of the answer, an answer that never comes: the frame is sent again until
// taken. Taken once, except where the connection closed before the answer:
// Qt's HTTP sends such a request again by itself, so the server may take it
// before the forwarder learns of the failure and tries once more.
TEST(Forwarder, TriesAgainAfterEachKindOfFailure) {
  struct FailureCase {
    const char* behaviour;
    int logged;  // the status the stand-in logs for it
    bool takenOnce;
    const char* told;  // in the trouble the forwarder tells
  };
  const FailureCase cases[] = {{"fail", 500, true, "HTTP 500"},
                               {"busy 1", 429, true, "HTTP 429"},
                               {"close", 0, false, ""},
                               {"hang", 0, true, "no answer within 1 s"}};
  for (const FailureCase& c : cases) {
    TempDir dir;
    SidsStandIn server;
    server.Behave(c.behaviour);
    std::mutex toldLock;  // before the forwarder, whose thread tells
    std::string told;
    Forwarder forwarder(Options(dir, server.Url()));
    QObject::connect(&forwarder, &Forwarder::trouble, [&](const QString& message) {
      const std::lock_guard lock(toldLock);
      told += message.toStdString() + "\n";
    });
    TakeFrames(forwarder, 0, 1);
    ASSERT_TRUE(server.WaitForPosts(c.logged, 1)) << c.behaviour;
    EXPECT_EQ(forwarder.Counts().waiting, 1) << c.behaviour;
    server.Behave("accept");
    ASSERT_TRUE(server.WaitForPosts(201, 1)) << c.behaviour;
    ASSERT_TRUE(WaitFor([&] { return forwarder.Counts().forwarded == 1; })) << c.behaviour;
    forwarder.Stop();
    {
      const std::lock_guard lock(toldLock);
      EXPECT_NE(told.find(c.told), std::string::npos) << c.behaviour << ": " << told;
    }
    const auto taken = Bodies(server.Posts(), 201);
    if (c.takenOnce) {
      EXPECT_EQ(taken, ExpectedBodies(0, 1)) << c.behaviour;
    } else {
      ASSERT_FALSE(taken.empty()) << c.behaviour;
      EXPECT_EQ(std::set(taken.begin(), taken.end()).size(), 1u) << c.behaviour;
      EXPECT_EQ(*taken.begin(), *ExpectedBodies(0, 1).begin()) << c.behaviour;
    }
  }
}

// A full disk under the outbox: told once while it lasts, and the beacons
// it could not take are counted in the status rather than lost unsaid.
TEST(Forwarder, AFullOutboxIsToldOnceAndItsBeaconsCounted) {
  TempDir dir;
  SidsStandIn server;
  server.Behave("hang");
  std::mutex troublesLock;  // before the forwarder, whose thread tells
  std::vector<std::string> troubles;
  Forwarder forwarder(Options(dir, server.Url()));
  QObject::connect(&forwarder, &Forwarder::trouble, [&](const QString& message) {
    const std::lock_guard lock(troublesLock);
    troubles.push_back(message.toStdString());
  });
  TakeFrames(forwarder, 0, 1);
  ASSERT_TRUE(WaitFor([&] { return forwarder.Counts().waiting == 1; }));
  testing::WithFileSizeLimit(1, [&] {
    for (int batch = 0; batch < 5; ++batch) {
      TakeFrames(forwarder, 1 + batch * 10, 11 + batch * 10);
      std::this_thread::sleep_for(100ms);  // each batch a write of its own
    }
    ASSERT_TRUE(WaitFor([&] { return forwarder.Counts().notQueued == 50; })) << forwarder.Counts().notQueued;
  });
  EXPECT_NE(forwarder.StatusText().find(", not forwarded 50 (the outbox was full)"), std::string::npos)
      << forwarder.StatusText();
  forwarder.Stop();
  const std::lock_guard lock(troublesLock);
  EXPECT_EQ(std::count_if(
                troubles.begin(), troubles.end(),
                [](const std::string& t) { return t.find("these beacons are not forwarded") != std::string::npos; }),
            1);
}

// Certificates are verified: a server whose authority is unknown gets
// nothing (the frames wait) until that authority is given.
TEST(Forwarder, SendsOverTlsOnlyToAServerItCanVerify) {
  TempDir dir;
  testing::TestCertificates certificates;
  ASSERT_TRUE(testing::MakeTestCertificates(dir.Path().string(), certificates)) << "openssl failed";
  SidsStandIn server(&certificates);
  {
    Forwarder unverified(Options(dir, server.Url()));
    TakeFrames(unverified, 0, 3);
    ASSERT_TRUE(WaitFor([&] { return unverified.Counts().failuresInARow > 0; }));
    unverified.Stop();
    EXPECT_EQ(unverified.StatusText(), "forwarded 0, waiting 3");
  }
  EXPECT_TRUE(server.Posts().empty());
  ForwarderOptions options = Options(dir, server.Url());
  options.caFile = certificates.authority;
  Forwarder verified(options);
  ASSERT_TRUE(server.WaitForPosts(201, 3));
  ASSERT_TRUE(WaitFor([&] { return verified.Counts().forwarded == 3; }));
  verified.Stop();
  EXPECT_EQ(Bodies(server.Posts(), 201), ExpectedBodies(0, 3));

  options.caFile = dir.File("missing.pem");
  EXPECT_THROW(Forwarder{options}, QeltaError);
  options.caFile = certificates.serverKey;  // no certificate in it
  EXPECT_THROW(Forwarder{options}, QeltaError);
}

}  // namespace
}  // namespace qelta::network
