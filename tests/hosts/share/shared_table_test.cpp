// Sending runs to the shared table: what each answer of the table means to the window, and the
// runs it has not taken yet kept for the next start. A small HTTP server in the test stands for
// the table.

#include "hosts/share/shared_table.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_io.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

const std::string kTaken =
    R"({"run": "0123456789abcdef0123", "games": [)"
    R"({"game": 1, "initials": "ABC", "score": 50, "level": 1, "ticks": 1234, "rank": 9},)"
    R"({"game": 2, "initials": "ABC", "score": 250, "level": 2, "ticks": 3456, "rank": 7}]})";

// A table on a port of its own, answering POST /api/runs with whatever `answer` says now.
class FakeTable {
 public:
  struct Answer {
    int status = 201;
    std::string body = kTaken;
  };
  FakeTable() {
    server_.Post("/api/runs", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      {
        const std::lock_guard lock(mutex_);
        received_.push_back(request.body);
        contentType_ = request.get_header_value("Content-Type");
        answer = answer_;
      }
      if (hold_) {
        hold_->wait();
      }
      response.status = answer.status;
      response.set_content(answer.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~FakeTable() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(Answer a) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(a);
  }
  // Every answer waits until `release` is ready.
  void holdUntil(std::shared_future<void> release) { hold_ = std::move(release); }
  std::vector<std::string> received() {
    const std::lock_guard lock(mutex_);
    return received_;
  }
  std::string contentType() {
    const std::lock_guard lock(mutex_);
    return contentType_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  Answer answer_;
  std::vector<std::string> received_;
  std::string contentType_;
  std::optional<std::shared_future<void>> hold_;
};

// A port nobody listens on: one the system gave and took back.
std::string nobodyThere() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

TEST(SubmitReplay, EachAnswerOfTheTableIsTakenRefusedOrLater) {
  FakeTable table;
  using Outcome = TableAnswer::Outcome;
  struct Case {
    FakeTable::Answer answer;
    Outcome outcome;
    const char* notice;
  };
  for (const Case& c : {
           Case{{201, kTaken}, Outcome::Taken, "shared table: rank 7"},
           Case{{200, kTaken}, Outcome::Taken, "shared table: rank 7"},
           Case{{400, R"({"error": "line 3: x is not a key name"})"},
                Outcome::Refused,
                "shared table: refused: line 3: x is not a key name"},
           Case{{422, R"({"error": "no game ends in this replay"})"},
                Outcome::Refused,
                "shared table: refused: no game ends in this replay"},
           Case{{429, "{}"},
                Outcome::Later,
                "shared table: not reached (the table answered 429), sent later"},
           Case{{503, R"({"error": "busy"})"},
                Outcome::Later,
                "shared table: not reached (busy), sent later"},
       }) {
    table.answer(c.answer);
    const TableAnswer got = submitReplay(table.url(), "0 key a\n");
    EXPECT_EQ(got.outcome, c.outcome) << c.answer.status;
    EXPECT_EQ(got.notice(), c.notice) << c.answer.status;
  }
  // The replay goes as it is, as plain text.
  EXPECT_EQ(table.received().back(), "0 key a\n");
  EXPECT_EQ(table.contentType(), "text/plain");
  table.answer({201, kTaken});
  const TableAnswer taken = submitReplay(table.url() + "/", "0 key b\n");
  ASSERT_EQ(taken.games.size(), 2u);
  EXPECT_EQ(taken.games[1].initials, "ABC");
  EXPECT_EQ(taken.games[1].score, 250);
  EXPECT_EQ(taken.games[1].rank, 7);
  EXPECT_EQ(taken.games[1].line(), "game 2: ABC score 250 level 2: rank 7");
  // A score is a whole number however large or small.
  table.answer({201, R"({"run": "0123456789abcdef0123", "games": [)"
                     R"({"game": 1, "initials": "ABC", "score": 1234567, "level": 40, "rank": 1},)"
                     R"({"game": 2, "initials": "ABC", "score": -15, "level": 1, "rank": 2}]})"});
  const TableAnswer large = submitReplay(table.url(), "0 key c\n");
  ASSERT_EQ(large.games.size(), 2u);
  EXPECT_EQ(large.games[0].line(), "game 1: ABC score 1234567 level 40: rank 1");
  EXPECT_EQ(large.games[1].line(), "game 2: ABC score -15 level 1: rank 2");

  // No table there: later. Not a table's address at all: never.
  EXPECT_EQ(submitReplay(nobodyThere(), "0 key a\n").outcome, Outcome::Later);
  for (const char* bad : {"ftp://example.org", "file:///etc/passwd", "example.org", "http://",
                          "http://user@example.org", "http://example.org/?x=1"}) {
    EXPECT_EQ(submitReplay(bad, "0 key a\n").outcome, Outcome::Refused) << bad;
    EXPECT_TRUE(checkServerUrl(bad)) << bad;
  }
  EXPECT_FALSE(checkServerUrl("https://table.example.org/vorlix"));
}

// Whatever the table answers, the program goes on: a game the answer does not describe as the
// table describes games is left out, and an answer that describes none tells no rank.
TEST(SubmitReplay, AnAnswerNotUnderstoodEndsNothing) {
  FakeTable table;
  const std::string good = R"({"game": 1, "initials": "ABC", "score": 50, "level": 1, "rank": 9})";
  struct Case {
    const char* what;
    std::string body;
    std::size_t games;  // those understood, the good one among them
  };
  const Case cases[] = {
      {"a rank in quotes", R"({"game": 2, "initials": "ABC", "score": 5, "level": 1, "rank": "7"})",
       1},
      {"no score", R"({"game": 2, "initials": "ABC", "level": 1, "rank": 7})", 1},
      {"a score in quotes",
       R"({"game": 2, "initials": "ABC", "score": "5", "level": 1, "rank": 7})", 1},
      {"initials as a number", R"({"game": 2, "initials": 123, "score": 5, "level": 1, "rank": 7})",
       1},
      {"a game number past an int",
       R"({"game": 1e30, "initials": "ABC", "score": 5, "level": 1, "rank": 7})", 1},
      {"a fractional rank",
       R"({"game": 2, "initials": "ABC", "score": 5, "level": 1, "rank": 7.5})", 1},
      {"initials that clear the terminal",
       R"({"game": 2, "initials": "\u001b[2J", "score": 5, "level": 1, "rank": 7})", 1},
      {"initials of four", R"({"game": 2, "initials": "ABCD", "score": 5, "level": 1, "rank": 7})",
       1},
      {"a game that is no object", "[1, 2]", 1},
      {"null", "null", 1},
  };
  for (const Case& c : cases) {
    table.answer(
        {201, R"({"run": "0123456789abcdef0123", "games": [)" + good + ", " + c.body + "]}"});
    const TableAnswer got = submitReplay(table.url(), "0 key a\n");
    EXPECT_EQ(got.outcome, TableAnswer::Outcome::Taken) << c.what;
    EXPECT_EQ(got.games.size(), c.games) << c.what;
    EXPECT_EQ(got.notice(), "shared table: rank 9") << c.what;
  }
  for (const char* body :
       {R"({"games": "all"})", R"({"games": [{"rank": "1"}]})", "not json", R"([{"game": 1}])"}) {
    table.answer({201, body});
    const TableAnswer got = submitReplay(table.url(), "0 key a\n");
    EXPECT_EQ(got.outcome, TableAnswer::Outcome::Taken) << body;
    EXPECT_TRUE(got.games.empty()) << body;
    EXPECT_EQ(got.notice(), "shared table: sent") << body;
  }
  // A long run's answer (a game every half minute of six hours) is read whole.
  std::string many = R"({"run": "0123456789abcdef0123", "games": [)";
  for (int n = 1; n <= 720; ++n) {
    many += (n > 1 ? "," : "") + std::string(R"({"game": )") + std::to_string(n) +
            R"(, "initials": "ABC", "score": 1234567, "level": 32767, "ticks": 123456, "rank": )" +
            std::to_string(100000 + n) + "}";
  }
  table.answer({201, many + "]}"});
  const TableAnswer longRun = submitReplay(table.url(), "0 key a\n");
  EXPECT_EQ(longRun.outcome, TableAnswer::Outcome::Taken) << longRun.reason;
  EXPECT_EQ(longRun.games.size(), 720u);
  // A refusal whose reason is no text, or no short line of plain text (it is shown over the
  // picture and in the title), is still a refusal; its number says what there is to say.
  for (const std::string& error :
       {std::string("12"), "\"" + std::string(500'000, 'x') + "\"",
        std::string(R"("line 1: \u001b[2J")"), std::string(R"("two\nlines")")}) {
    table.answer({400, R"({"error": )" + error + "}"});
    EXPECT_EQ(submitReplay(table.url(), "0 key a\n").notice(),
              "shared table: refused: the table answered 400")
        << error.substr(0, 40);
  }
  table.answer({503, R"({"error": ")" + std::string(500'000, 'y') + R"("})"});
  EXPECT_EQ(submitReplay(table.url(), "0 key a\n").notice(),
            "shared table: not reached (the table answered 503), sent later");
}

class SenderTest : public ::testing::Test {
 protected:
  std::string replay(const std::string& name, const std::string& text) {
    const std::string path = (fs::path(scratch.path()) / name).string();
    EXPECT_EQ(replaceFile(path, text), std::nullopt);
    return path;
  }
  std::vector<std::string> notices() {
    const std::lock_guard lock(mutex);
    return heard;
  }

  ScratchDirectory scratch{"vorlix-share"};
  std::string unsent = (fs::path(scratch.path()) / "unsent").string();
  std::mutex mutex;
  std::vector<std::string> heard;
  SharedTableSender::Told told = [this](const std::string& notice) {
    const std::lock_guard lock(mutex);
    heard.push_back(notice);
  };
};

// A run the table did not take is kept, and goes first on the next start; one it took is not
// kept; a run renamed for its personal high meanwhile is found under its new name.
TEST_F(SenderTest, ARunNotTakenIsKeptAndSentOnTheNextStart) {
  const std::string first = replay("2026-12-25_10-00-00.replay", "first run\n");
  const std::string second = replay("2026-12-25_11-00-00.replay", "second run\n");
  {
    SharedTableSender sender(nobodyThere(), unsent, told);
    sender.send(first);
    ASSERT_TRUE(sender.waitIdle(60'000));
  }
  EXPECT_EQ(UnsentRuns(unsent).paths(), std::vector<std::string>{first});
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_TRUE(notices()[0].ends_with("sent later")) << notices()[0];

  fs::rename(first, fs::path(scratch.path()) / "2026-12-25_10-00-00-high.replay");
  FakeTable table;
  {
    SharedTableSender sender(table.url(), unsent, told);
    ASSERT_TRUE(sender.waitIdle(60'000));
    EXPECT_EQ(table.received(), std::vector<std::string>{"first run\n"});
    sender.send(second);
    ASSERT_TRUE(sender.waitIdle(60'000));
  }
  EXPECT_EQ(table.received(), (std::vector<std::string>{"first run\n", "second run\n"}));
  EXPECT_TRUE(UnsentRuns(unsent).paths().empty());
  EXPECT_FALSE(fs::exists(unsent));
  EXPECT_EQ(notices().back(), "shared table: rank 7");

  // A run the table refuses is not kept: it would be refused again.
  table.answer({422, R"({"error": "no game ends in this replay"})"});
  {
    SharedTableSender sender(table.url(), unsent, told);
    sender.send(second);
    ASSERT_TRUE(sender.waitIdle(60'000));
  }
  EXPECT_TRUE(UnsentRuns(unsent).paths().empty());
}

// A list of unsent runs that cannot be written (its folder is a file here) costs the next
// start's resend, never this send.
TEST_F(SenderTest, ARunIsSentWhenTheListCannotBeWritten) {
  const std::string run = replay("2026-12-25_13-00-00.replay", "a run\n");
  const std::string notAFolder = replay("not-a-folder", "");
  FakeTable table;
  {
    SharedTableSender sender(table.url(), notAFolder + "/unsent", told);
    sender.send(run);
    ASSERT_TRUE(sender.waitIdle(60'000));
  }
  EXPECT_EQ(table.received(), std::vector<std::string>{"a run\n"});
  EXPECT_EQ(notices(), std::vector<std::string>{"shared table: rank 7"});
}

// The window closing never waits for the table: the transfer in flight is given up and its run
// kept for the next start.
TEST_F(SenderTest, ClosingGivesUpATransferInFlight) {
  const std::string run = replay("2026-12-25_12-00-00.replay", "a run\n");
  std::promise<void> release;
  FakeTable table;
  table.holdUntil(release.get_future().share());
  {
    SharedTableSender sender(table.url(), unsent, told);
    sender.send(run);
    while (table.received().empty()) {
      std::this_thread::yield();
    }
  }  // the table still holds its answer back here
  release.set_value();
  EXPECT_EQ(UnsentRuns(unsent).paths(), std::vector<std::string>{run});
  EXPECT_TRUE(notices().empty());
}

}  // namespace
}  // namespace vorlix
