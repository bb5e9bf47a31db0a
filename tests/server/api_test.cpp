// The API on a store of its own: what each route answers, for good requests and bad.

#include "http/api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "http/guards.h"
#include "http/page.h"
#include "server/replays.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

using nlohmann::json;

// Runs submitted replays through an Api that stands on a fresh SQLite store in a scratch
// directory, and checks the status, JSON and headers it answers with. A test calls the routes
// directly, with the sender's address or the Authorization text as plain arguments, and what one
// call records the next ones read back from the same store. The log lines are kept too, so tests
// can check what must and must not be told there. The address, rate and queue guards are tested on
// their own at the end.
class ApiTest : public ::testing::Test {
 protected:
  explicit ApiTest(ApiOptions options = {}) {
    options.log = [this](const std::string& line) { logged_.push_back(line); };
    store_ = openSqliteStore(scratch_.path() + "/vorlix.sqlite");
    api_ = std::make_unique<Api>(*store_, std::move(options));
  }
  // Static because GuardedApiTest calls it for its base's argument, before the fixture exists. Two
  // runs a minute is small enough for a third submit to be refused.
  static ApiOptions withToken() {
    ApiOptions o;
    o.adminToken = "0123456789abcdef-secret";
    o.runsPerMinute = 2;
    o.pageServed = true;
    return o;
  }

  Api& api() { return *api_; }

  // The order matters: members are destroyed from the last up, so the Api goes before the store it
  // refers to, and the store before the directory that holds its file.
  ScratchDirectory scratch_{"vorlix-api"};
  std::unique_ptr<Store> store_;
  std::unique_ptr<Api> api_;
  std::vector<std::string> logged_;
};

// Throws on a body that is not JSON, which fails the test calling it.
json body(const Answer& a) {
  return json::parse(a.body);
}

TEST_F(ApiTest, ARunIsPlayedRecordedAndServed) {
  const std::string real = realReplay();
  const std::string firstGame = upToGame(real, 1);
  const Answer first = api().submit(firstGame, "192.0.2.1");
  ASSERT_EQ(first.status, 201) << first.body;
  const json created = body(first);
  const std::string run = created["run"];
  EXPECT_EQ(
      created["games"],
      json::parse(R"([{"game":1,"initials":"BEN","score":-15,"level":1,"ticks":935,"rank":1}])"));

  // The same run again, then a longer recording of it: the games not recorded yet, 200.
  EXPECT_EQ(api().submit(firstGame, "192.0.2.1").status, 200);
  // The longer recording comes from another address and still lands under the first run. The
  // answer lists all three games, the one recorded before included.
  const Answer longer = api().submit(real, "192.0.2.2");
  ASSERT_EQ(longer.status, 200) << longer.body;
  EXPECT_EQ(body(longer)["run"], run);
  ASSERT_EQ(body(longer)["games"].size(), 3U);
  EXPECT_EQ(body(longer)["games"][2]["score"], 225);
  EXPECT_EQ(body(longer)["games"][2]["rank"], 1);

  const Answer replay = api().replay(run);
  EXPECT_EQ(replay.status, 200);
  // The run now serves the longer recording, byte for byte, in place of the one that created it.
  EXPECT_EQ(replay.body, real);
  // rfind from position 0 asks whether the type begins with this, so a charset may follow.
  EXPECT_EQ(replay.type.rfind("text/plain", 0), 0U);

  const json table = body(api().table(std::nullopt))["table"];
  ASSERT_EQ(table.size(), 3U);
  EXPECT_EQ(table[0]["rank"], 1);
  EXPECT_EQ(table[0]["initials"], "BEN");
  EXPECT_EQ(table[0]["score"], 225);
  EXPECT_EQ(table[0]["run"], run);
  EXPECT_EQ(table[0]["game"], 3);
  EXPECT_EQ(table[2]["score"], -15);
  // The date is the time of the test's own run, so just its length is compared, 20 characters.
  EXPECT_EQ(std::string(table[0]["date"]).size(), std::string("2026-12-25T21:14:30Z").size());
}

TEST_F(ApiTest, AClaimedScoreIsRecordedAsItsPlayGivesIt) {
  const std::string boasting =
      replaced(upToGame(realReplay(), 1), "BEN score -15", "BEN score 9999");
  const Answer a = api().submit(boasting, "192.0.2.1");
  ASSERT_EQ(a.status, 201);
  EXPECT_EQ(body(a)["games"][0]["score"], -15);
  EXPECT_EQ(body(api().table("1"))["table"][0]["score"], -15);
  bool told = false;
  // The log has to mention the claimed 9999, but the sender's address may stand in no line.
  for (const std::string& line : logged_) {
    told = told || line.find("9999") != std::string::npos;
    EXPECT_EQ(line.find("192.0.2.1"), std::string::npos) << line;
  }
  EXPECT_TRUE(told);
}

TEST_F(ApiTest, BadRequestsAreAnsweredWithTheirReason) {
  const std::string real = realReplay();
  // Replay errors differ by kind: unreadable text is 400, a readable replay in which no game ends
  // 422, and one byte over kLongestReplay 413. A table size has to be a whole number from 1 to
  // 100, so 0 and 101 lie just outside.
  const std::pair<Answer, int> answers[] = {
      {api().submit("not a replay\n", "a"), 400},
      {api().submit(real.substr(0, real.find("2638 key p")), "a"), 422},  // no game ends
      {api().submit(std::string(kLongestReplay + 1, '#'), "a"), 413},
      {api().table("0"), 400},
      {api().table("101"), 400},
      {api().table("1x"), 400},
      {api().table("-5"), 400},
      {api().table(""), 400},
      {api().replay("../../etc/passwd"), 404},
      {api().replay("0123456789abcdef0123"), 404},
      {api().remove("0123456789abcdef0123", "Bearer anything"), 403},  // no token: nothing removed
  };
  for (const auto& [answer, status] : answers) {
    EXPECT_EQ(answer.status, status) << answer.body;
    EXPECT_TRUE(body(answer).contains("error")) << answer.body;
  }
  EXPECT_EQ(body(api().submit("1 key\n", "a"))["error"], "line 1: key needs at least one key name");
  // 100 is still accepted, and the table is empty because none of the refused submits left a game
  // behind.
  EXPECT_EQ(body(api().table("100"))["table"].size(), 0U);
}

class GuardedApiTest : public ApiTest {
 protected:
  GuardedApiTest() : ApiTest(withToken()) {}
};

TEST_F(GuardedApiTest, AnAddressSendsAtMostItsRunsAMinute) {
  const std::string replay = upToGame(realReplay(), 1);
  EXPECT_EQ(api().submit(replay, "198.51.100.7").status, 201);
  // A repeat records nothing new but still uses up one of the two runs.
  EXPECT_EQ(api().submit(replay, "198.51.100.7").status, 200);
  const Answer third = api().submit(replay, "198.51.100.7");
  EXPECT_EQ(third.status, 429);
  ASSERT_EQ(third.headers.size(), 1U);
  EXPECT_EQ(third.headers[0].first, "Retry-After");
  // Two runs a minute come back one every 60 / 2 = 30 seconds.
  EXPECT_EQ(third.headers[0].second, "30");
  EXPECT_EQ(api().submit(replay, "198.51.100.8").status, 200);  // another address
}

TEST_F(GuardedApiTest, OnlyTheAdminTokenRemovesARun) {
  const std::string run = body(api().submit(upToGame(realReplay(), 1), "a"))["run"];
  // Refused in turn: no header, a last letter in the wrong case, one character too many, and the
  // token without its "Bearer " prefix.
  EXPECT_EQ(api().remove(run, "").status, 401);
  EXPECT_EQ(api().remove(run, "Bearer 0123456789abcdef-secreT").status, 401);
  EXPECT_EQ(api().remove(run, "Bearer 0123456789abcdef-secret!").status, 401);
  EXPECT_EQ(api().remove(run, "0123456789abcdef-secret").status, 401);
  EXPECT_EQ(api().remove(run, "Bearer 0123456789abcdef-secret").status, 200);
  EXPECT_EQ(api().replay(run).status, 404);
  // With the right token a run already removed is 404, not 401.
  EXPECT_EQ(api().remove(run, "Bearer 0123456789abcdef-secret").status, 404);
  for (const std::string& line : logged_) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST_F(GuardedApiTest, ThePageEscapesEveryField) {
  // Initials are any three characters but a double quote; these would be markup.
  const std::string odd =
      replaced(replaced(replaced(upToGame(realReplay(), 1), "1507 key b", "1507 key <"),
                        "1548 key e", "1548 key &"),
               "1579 key n", "1579 key '");
  const Answer a = api().submit(odd, "a");
  ASSERT_EQ(a.status, 201) << a.body;
  // JSON carries the initials as typed; they are escaped where the page is built.
  EXPECT_EQ(body(a)["games"][0]["initials"], "<&'");
  const std::string page = api().page().body;
  EXPECT_NE(page.find("&lt;&amp;&#39;"), std::string::npos);
  EXPECT_EQ(page.find("<&'"), std::string::npos);
  EXPECT_NE(page.find("vorlix.html?watch=" + std::string(body(a)["run"])), std::string::npos);
  // The ampersands that escaping itself brings in must not be escaped again: < becomes &lt; and
  // not &amp;lt;.
  EXPECT_EQ(htmlEscaped("\"<a href='x'>&</a>\""),
            "&quot;&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;&quot;");
}

TEST(LimitedAddress, CountsAnIpv6SubscriberAsOne) {
  // An IPv6 address counts by its first 64 bits, so 2001:db8:1:2::9 and 2001:db8:1:2:3:4:5:6 share
  // one allowance. An IPv4 address written in IPv6 form counts as the IPv4 one, and text that is
  // no address counts as it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"192.0.2.1", "192.0.2.1"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
      {"::ffff:192.0.2.1", "192.0.2.1"},
      {"not an address", "not an address"},
  };
  for (const auto& [address, counted] : cases) {
    EXPECT_EQ(limitedAddress(address), counted) << address;
  }
}

TEST(RateLimiter, RefillsOverTheMinute) {
  // take answers 0 when it grants, else the seconds to wait. At 30 a minute one comes back every 2
  // seconds, so 2 seconds after the burst one is granted and the next refused. Time is passed in,
  // so nothing sleeps.
  RateLimiter limiter(30);
  const auto start = RateLimiter::Clock::now();
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(limiter.take("a", start), 0) << i;
  }
  EXPECT_EQ(limiter.take("a", start), 2);
  EXPECT_EQ(limiter.take("b", start), 0);
  EXPECT_EQ(limiter.take("a", start + std::chrono::seconds(2)), 0);
  EXPECT_GT(limiter.take("a", start + std::chrono::seconds(2)), 0);
}

TEST(PlayGate, TurnsAwayBeyondItsQueue) {
  // One player at a time and no place to wait. A Turn holds its place until it is destroyed, hence
  // the inner block.
  PlayGate full(1, 0);
  {
    const PlayGate::Turn playing(full);
    ASSERT_TRUE(playing.granted());
    EXPECT_FALSE(PlayGate::Turn(full).granted());
  }
  EXPECT_TRUE(PlayGate::Turn(full).granted());

  // One waits for its turn, and has it when the player before it is done.
  PlayGate gate(1, 1);
  std::atomic<bool> waited = false;
  // Declared outside the block because the join must come after playing has given its turn back;
  // joined inside, the thread would wait for a turn that is never freed.
  std::thread waiting;
  {
    const PlayGate::Turn playing(gate);
    // The thread may reach the gate before or after the turn is freed; it is granted either way,
    // so the test does not hang on timing.
    waiting = std::thread([&] { waited = PlayGate::Turn(gate).granted(); });
  }
  waiting.join();
  EXPECT_TRUE(waited);
}

}  // namespace
}  // namespace vorlix
