// A replay is played again by the server: its games are what the play gives, whatever its
// comments say, and anything that is not a legal game's replay is refused with its reason.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "hosts/results/game_ends.h"
#include "play/sha256.h"
#include "play/verify.h"
#include "server/replays.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

// The lengths reach different paths of the padding: 56 bytes leave no room in a 64-byte block for
// the end mark and the 8-byte length, so a second block is needed, and 1000 bytes make 15 full
// blocks and 40 bytes over.
TEST(Sha256, KnownDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [text, digest] : cases) {
    Sha256 whole;
    whole.add(text);
    EXPECT_EQ(whole.hex(), digest) << text.size();
    // Reading the digest halfway must not close the hash: bytes added afterwards have to count as
    // if nothing had been read. The cut at a third gives 18 and 38 bytes for the 56-byte text, and
    // 333 and 667 for the long one, so the second piece starts inside a block.
    Sha256 inParts;  // and added a piece at a time, read halfway
    inParts.add(std::string_view(text).substr(0, text.size() / 3));
    (void)inParts.hex();
    inParts.add(std::string_view(text).substr(text.size() / 3));
    EXPECT_EQ(inParts.hex(), digest) << text.size();
  }
}

TEST(EndedGameLine, ReadsBackWhatItWrites) {
  // The names hold a comma and leading, inner and trailing blanks, and must come back exactly, so
  // the reader cannot trim them. The numbers include a negative score and zero ticks.
  for (const EndedGame& game :
       {EndedGame{1, 81234, "ABC", 1250, 3, 1402}, EndedGame{12, 0, "A ,", -15, 1, 935},
        EndedGame{2, 5, "   ", 0, 32767, 0}}) {
    const std::string line = endedGameLine(game);
    ASSERT_TRUE(line.ends_with('\n'));
    // The writer ends its line with a newline, but the reader takes the line without one, so the
    // last character is cut off first.
    EXPECT_EQ(readEndedGameLine(std::string_view(line).substr(0, line.size() - 1)), game) << line;
  }
  // In turn: another kind of comment, a game number that is no number, ticks left out, text after
  // the ticks, a carriage return inside the name, and a name of four characters.
  for (const char* other :
       {"# options: --clock 12:00:00", "# game x ended at 5: ABC score 1 level 1 ticks 1",
        "# game 1 ended at 5: ABC score 1 level 1",
        "# game 1 ended at 5: ABC score 1 level 1 ticks 1 more",
        "# game 1 ended at 5: AB\rC score 1 level 1 ticks 1",
        "# game 1 ended at 5: ABCD score 1 level 1 ticks 1"}) {
    EXPECT_FALSE(readEndedGameLine(other)) << other;
  }
}

VerifiedRun verified(const std::string& text, const PlayLimits& limits = {}) {
  auto result = verifyReplay(text, limits);
  // A refusal is reported with ADD_FAILURE because the fatal assertions can only be used in
  // functions returning void. The test then goes on with an empty run, which is why callers check
  // the number of games before indexing.
  if (const auto* refusal = std::get_if<Refusal>(&result)) {
    ADD_FAILURE() << refusal->status << " " << refusal->message;
    return {};
  }
  return std::get<VerifiedRun>(std::move(result));
}

TEST(VerifyReplay, GivesTheGamesThePlayGives) {
  const VerifiedRun run = verified(realReplay());
  // The window wrote the first two games' lines as they ended; the third ended after the last
  // key, when the seeker caught the man standing still, as the headless runner plays it too.
  ASSERT_EQ(run.games.size(), 3U);
  EXPECT_EQ(run.games[0].ended, (EndedGame{1, 71000, "BEN", -15, 1, 935}));
  EXPECT_EQ(run.games[1].ended, (EndedGame{2, 108000, "BEN", -10, 1, 1329}));
  EXPECT_EQ(run.games[2].ended.score, 225);
  // The third game has no line in the recording, and that alone is not a mismatch; only a line
  // that disagrees with the play is.
  EXPECT_TRUE(run.mismatches.empty());
  EXPECT_EQ(run.options.startSecondOfDay, 18 * 3600 + 2 * 60 + 50);
}

TEST(VerifyReplay, TheCommentsClaimNothing) {
  // Only the first game's line changes, since the second game scored -10. With the line added for
  // a game 7 that is never played, that makes the two mismatches expected below, in the order of
  // the text.
  const std::string boasting =
      replaced(realReplay(), "BEN score -15 level 1", "BEN score 9999 level 9");
  const VerifiedRun run =
      verified(boasting + "# game 7 ended at 999999: BEN score 9999 level 9 ticks 1\n");
  ASSERT_EQ(run.games.size(), 3U);
  EXPECT_EQ(run.games[0].ended.score, -15);
  EXPECT_EQ(run.games[0].ended.level, 1);
  ASSERT_EQ(run.mismatches.size(), 2U);
  EXPECT_NE(run.mismatches[0].find("9999"), std::string::npos);
  EXPECT_NE(run.mismatches[1].find("no such game"), std::string::npos);
  // The games keep their names: comments are no part of a run.
  EXPECT_EQ(run.games[0].key, verified(realReplay()).games[0].key);
}

TEST(VerifyReplay, NamesAGameByTheKeysBeforeItsEnd) {
  const VerifiedRun whole = verified(realReplay());
  // This recording stops right after the first game's line, so an equal key shows that nothing
  // later in the replay enters into it.
  const VerifiedRun firstGame = verified(upToGame(realReplay(), 1));
  ASSERT_GE(firstGame.games.size(), 1U);
  EXPECT_EQ(firstGame.games[0].key, whole.games[0].key);
  EXPECT_NE(whole.games[0].key, whole.games[1].key);
  // Another start, another table: other games.
  EXPECT_NE(verified(startedAt(realReplay(), "18:02:51")).games[0].key, whole.games[0].key);
  EXPECT_NE(verified(replaced(realReplay(), "0 scores -", "0 scores 0D0A")).games[0].key,
            whole.games[0].key);
}

TEST(VerifyReplay, RefusesWhatIsNoLegalGame) {
  const std::string real = realReplay();
  // Cut before the key at 2638 ms, so a line added at 3000 is in order and one at 1000 comes too
  // early.
  const std::string firstKeys = real.substr(0, real.find("2638 key p"));
  PlayLimits quick;
  quick.processorTime = std::chrono::milliseconds(0);
  struct Case {
    const char* what;
    std::string text;
    int status;
    const char* says;
    PlayLimits limits = {};
  };
  // Status 400 goes with text or options that are not accepted as a replay at all, 422 with a
  // readable replay that asks for a play outside the rules or limits. The explicit lengths 9 and 4
  // keep the zero bytes in the strings. The cut at 11 characters leaves "2888 key Do", and
  // 21600001 is one millisecond past 6 * 3600 * 1000.
  const Case cases[] = {
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0",
                   9),
       400, "line 1: byte 127"},
      {"a zero byte in a comment", firstKeys + std::string("# \0\n", 4), 400, "is not plain text"},
      {"truncated in a key name", real.substr(0, real.find("2888 key Down") + 11), 400,
       "line 9: \"Do\" is not a key name"},
      {"keys going back in time", firstKeys + "1000 key p\n", 400, "comes before"},
      {"a scores line with bad hex", replaced(real, "0 scores -", "0 scores 4G"), 400,
       "line 2: \"4G\" is not a byte"},
      {"a snapshot", firstKeys + "3000 png x.png\n", 400, "no png or json"},
      {"a folder of its own", replaced(real, "--model-byte 255", "--dir /tmp"), 400, "line 1:"},
      {"an unknown option", replaced(real, "--model-byte 255", "--speed 2"), 400, "line 1:"},
      {"another tick", replaced(real, "--tick-ms 55", "--tick-ms 110"), 422, "tick of 55 ms"},
      {"a later start level",
       real.substr(0, real.find('\n')) + " --start-level 3" + real.substr(real.find('\n')), 422,
       "level 1, not 3"},
      {"past six hours", firstKeys + "21600001 key p\n", 422, "longer than 6 hours"},
      {"more processor time than it may", real, 422, "too long to play", quick},
  };
  for (const Case& c : cases) {
    auto result = verifyReplay(c.text, c.limits);
    ASSERT_TRUE(std::holds_alternative<Refusal>(result)) << c.what;
    const Refusal& refusal = std::get<Refusal>(result);
    EXPECT_EQ(refusal.status, c.status) << c.what << ": " << refusal.message;
    EXPECT_NE(refusal.message.find(c.says), std::string::npos) << c.what << ": " << refusal.message;
  }
}

// A stranger's replay writes no file on the server: not where the server runs, not in a folder
// it names, and its play's own table goes with the play's scratch folder.
TEST(VerifyReplay, AReplayWritesNoFileOnTheServer) {
  namespace fs = std::filesystem;
  const ScratchDirectory home("vorlix-server-files");
  const fs::path cwd = fs::path(home.path()) / "cwd";
  const fs::path named = fs::path(home.path()) / "named";
  const fs::path temporary = fs::path(home.path()) / "tmp";
  for (const fs::path& folder : {cwd, named, temporary}) {
    fs::create_directory(folder);
  }
  // The current folder and TMPDIR belong to the whole process, so both are noted here and put back
  // at the end for the tests that follow.
  const fs::path wasHere = fs::current_path();
  const char* wasTemporary = std::getenv("TMPDIR");
  // Copied, because the pointer from getenv may no longer hold the old value once setenv has run.
  const std::string keptTemporary = wasTemporary != nullptr ? wasTemporary : "";
  fs::current_path(cwd);
  ::setenv("TMPDIR", temporary.c_str(), 1);

  const std::string real = realReplay();
  const std::string firstLine = real.substr(0, real.find('\n'));
  // The rest starts with the newline, so options can be added between it and the first line.
  const std::string rest = real.substr(real.find('\n'));
  const std::string firstKeys = real.substr(0, real.find("2638 key p"));
  const struct {
    const char* what;
    std::string text;
    int status;  // 0: taken
  } cases[] = {
      {"a picture here", firstKeys + "3000 png shot.png\n", 400},
      {"a picture there", firstKeys + "3000 png " + (named / "shot.png").string() + "\n", 400},
      {"a state here", firstKeys + "3000 json state.json\n", 400},
      {"a state there", firstKeys + "3000 json " + (named / "state.json").string() + "\n", 400},
      {"a folder of its own", firstLine + " --dir " + named.string() + rest, 400},
      {"a folder after =", firstLine + " --dir=" + named.string() + rest, 400},
      {"a folder as a value", firstLine + " --clock --dir " + named.string() + rest, 400},
      {"a later start level", firstLine + " --start-level 2" + rest, 422},
      {"a legal game to its end, its table saved", real + "190000 end\n", 0},
  };
  for (const auto& c : cases) {
    auto result = verifyReplay(c.text, {});
    const auto* refusal = std::get_if<Refusal>(&result);
    EXPECT_EQ(refusal != nullptr ? refusal->status : 0, c.status)
        << c.what << ": " << (refusal != nullptr ? refusal->message : "taken");
    // Checked after each case, so that a leftover is blamed on the replay that made it. These are
    // not fatal assertions: a failure still reaches the restoring code below.
    for (const fs::path& folder : {cwd, named, temporary}) {
      EXPECT_TRUE(fs::is_empty(folder)) << c.what << " left a file in " << folder;
    }
  }

  // The scratch directory is destroyed when the test returns, so the process must have left it by
  // then.
  fs::current_path(wasHere);
  if (wasTemporary != nullptr) {
    ::setenv("TMPDIR", keptTemporary.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(VerifyReplay, APlayThatRunsOnPastTheLimitIsStopped) {
  // The keys end at 50 s, within the limit; the game goes on by itself and ends at 71 s,
  // beyond it.
  const std::string real = realReplay();
  std::string early;
  for (std::size_t at = 0; at < real.size();) {
    const std::size_t end = real.find('\n', at) + 1;
    const std::string line = real.substr(at, end - at);
    // Lines starting with a digit are timed, and stoll reads just the number before the blank.
    // Options and comments are copied without a look at any time, until the first line later than
    // 50,000 ms ends the copy.
    if (std::isdigit(static_cast<unsigned char>(line[0])) && std::stoll(line) > 50'000) {
      break;
    }
    early += line;
    at = end;
  }
  PlayLimits limits;
  limits.longestMillis = 60'000;
  auto result = verifyReplay(early, limits);
  ASSERT_TRUE(std::holds_alternative<Refusal>(result));
  EXPECT_EQ(std::get<Refusal>(result).status, 422);
  EXPECT_NE(std::get<Refusal>(result).message.find("plays longer"), std::string::npos);
  // The same text is taken once the limit lies beyond the game's end at 71,000 ms, so it was the
  // limit alone that refused it before.
  limits.longestMillis = 80'000;
  EXPECT_EQ(verified(early, limits).games.size(), 1U);
}

}  // namespace
}  // namespace vorlix
