// The vorlix-headless program from the outside: exit codes, messages and repeatable output.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch directory and runs the built program through the shell there. The
// program's two output streams go to files, which `run` reads back into `errors` and `output`, so
// both hold the text of the latest run.
class HeadlessRunnerTest : public ::testing::Test {
 protected:
  static std::string read(const fs::path& path) { return vorlix::fileBytes(path); }
  // The temporary stream closes at the end of the statement, so the file is complete before a run
  // reads it. Binary mode keeps CR LF and 0x1A as given.
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Runs the program in `workDir` (its start directory); returns the exit status.
  int run(const fs::path& workDir, const std::string& args) {
    // `args` stays unquoted so that the shell splits it into words. The captured streams go to
    // `dir`, not `workDir`, which keeps them out of the listings a test takes of a work directory
    // below it.
    const std::string command = "cd '" + workDir.string() + "' && '" VORLIX_HEADLESS_BIN "' " +
                                args + " 2>'" + (dir / "stderr.txt").string() + "' >'" +
                                (dir / "stdout.txt").string() + "'";
    const int status = std::system(command.c_str());
    errors = read(dir / "stderr.txt");
    output = read(dir / "stdout.txt");
    // -1 equals no exit status a test expects, so a shell that did not exit normally fails the
    // comparison.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Looks at one level only and keys by bare name; the map's sorted order makes two listings
  // comparable whatever order the directory gives.
  std::map<std::string, std::string> filesIn(const fs::path& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(d)) {
      if (e.is_regular_file()) {
        files[e.path().filename().string()] = read(e.path());
      }
    }
    return files;
  }

  vorlix::ScratchDirectory scratch{"vorlix-runner"};
  // Must stay declared after `scratch`, since members are initialised in order and this one takes
  // its path.
  fs::path dir{scratch.path()};
  std::string errors;
  std::string output;
};

TEST_F(HeadlessRunnerTest, BadOptionsExitTwoAndRunNothing) {
  // This script is good and would write state.json at once, so the file's absence shows that the
  // options were refused before anything ran.
  write(dir / "s.txt", "0 json state.json\n");
  fs::create_directory(dir / "game");
  for (const std::string args : {"--tick-ms 0 s.txt", "--bogus 1 s.txt", "--dir nowhere s.txt",
                                 "--clock 12:61:00 s.txt", "--dir game", "missing.txt"}) {
    EXPECT_EQ(run(dir, args), 2) << args;
    EXPECT_NE(errors, "") << args;
    EXPECT_FALSE(fs::exists(dir / "state.json")) << args;
    EXPECT_TRUE(fs::is_empty(dir / "game")) << args;
  }
}

// A script the runner cannot take is refused with a message, never a crash or a silent run; the
// message shows what it quotes escaped and cut short.
TEST_F(HeadlessRunnerTest, AScriptItCannotTakeExitsTwoWithAMessage) {
  fs::create_directory(dir / "folder");
  // The first line is a good one; the second hides a terminal escape sequence in its action, which
  // must come back as the visible text \x1B.
  write(dir / "raw.txt", "0 key Up\n10 k\x1b[2Jey\n");
  write(dir / "long.txt", "0 " + std::string(10'000'000, 'x') + "\n");
  write(dir / "line1.txt", "# options: --tick-ms 0\n0 end\n");
  write(dir / "huge.txt", "0 end\n");
  // 65 MiB is one more than the limit the message names.
  fs::resize_file(dir / "huge.txt", std::uintmax_t{65} << 20);  // sparse: no disk taken
  // Opening a pipe for reading normally blocks until a writer comes, so the kind of file has to be
  // checked first or this run would hang.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);         // nobody ever writes into it
  struct Case {
    std::string args;
    std::string mentions;
  };
  for (const Case& c :
       {Case{"folder", "cannot read the script \"folder\""}, Case{"huge.txt", "longer than 64 MiB"},
        Case{"/dev/zero", "\"/dev/zero\": it is not a plain file"},
        Case{"pipe", "\"pipe\": it is not a plain file"},
        Case{"raw.txt", "\"k\\x1B[2Jey\" is not an action"},
        Case{"long.txt", "\"" + std::string(40, 'x') + "...\""},
        Case{"line1.txt", "script line 1: --tick-ms"}}) {
    EXPECT_EQ(run(dir, c.args), 2) << c.args;
    EXPECT_NE(errors.find(c.mentions), std::string::npos) << c.args << ": " << errors;
    // The script with ten million x's is the hard case here: quoting it whole would go far past
    // this bound.
    EXPECT_LT(errors.size(), 400u) << c.args;
    EXPECT_EQ(errors.find('\x1b'), std::string::npos) << c.args;
  }
}

TEST_F(HeadlessRunnerTest, HelpShowsEveryOptionAndRunsNothing) {
  EXPECT_EQ(run(dir, "--help"), 0);
  for (const char* option : {"--clock", "--tick-ms", "--start-level", "--model-byte", "--dir"}) {
    EXPECT_NE(output.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(errors, "");
}

// The first line's options stand before the command line's, which win; a `scores` line puts the
// table the run starts from in place first ("-": no table at all).
TEST_F(HeadlessRunnerTest, AScriptCarriesItsOptionsAndItsStartingTable) {
  fs::create_directory(dir / "game");
  // Two rows ended by CR LF and a closing 0x1A byte. A script is read line by line, so the table
  // travels as hex digits.
  const std::string table = "\"ABC\",1250,4\r\n\"XYZ\",300,2\r\n\x1a";
  std::string hex;
  for (const char c : table) {
    char two[3];
    // The cast keeps a byte of 0x80 or more from being widened as a negative number; `two` holds
    // two digits and the closing zero, so 0x1A becomes "1a".
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  write(dir / "s.txt",
        "# options: --clock 14:02:07 --tick-ms 40\n0 scores " + hex +
            "\n0 json start.json\n500 text XYZ\n500 key Enter\n900 json menu.json\n");
  ASSERT_EQ(run(dir, "--dir game s.txt"), 0) << errors;
  const nlohmann::json menu = nlohmann::json::parse(read(dir / "menu.json"));
  EXPECT_EQ(menu["highScores"][0]["initials"], "ABC");
  EXPECT_EQ(menu["highScores"][1]["initials"], "XYZ");
  // Slots count from 0: signing in as XYZ finds the second row of the table instead of adding one.
  EXPECT_EQ(menu["playerSlot"], 1);
  EXPECT_EQ(read(dir / "game" / "VORLIX.HS"), table);

  // The command line's options win over the first line's.
  write(dir / "level.txt",
        "# options: --start-level 5\n0 scores -\n500 text ABC\n500 key Enter\n1000 key p\n"
        "5000 json level.json\n5000 end\n");
  // Both runs use the same script and folder. Its `scores -` line clears the table first, so the
  // second run does not depend on what the first one left.
  for (const auto& [args, level] : {std::pair{"level.txt", 5}, {"--start-level 3 level.txt", 3}}) {
    ASSERT_EQ(run(dir, std::string("--dir game ") + args), 0) << errors;
    EXPECT_EQ(nlohmann::json::parse(read(dir / "level.json"))["level"], level) << args;
  }

  // The folder has been used by the runs above, so this checks that "-" leaves no table file
  // behind when no one signs in afterwards.
  write(dir / "gone.txt", "0 scores -\n0 end\n");
  ASSERT_EQ(run(dir, "--dir game gone.txt"), 0) << errors;
  EXPECT_FALSE(fs::exists(dir / "game" / "VORLIX.HS"));
}

TEST_F(HeadlessRunnerTest, ABadScriptLineExitsTwoNamingTheLine) {
  fs::create_directory(dir / "game");
  // The comment and the empty line count too, which makes the bad key line number 4. The good
  // snapshot line before it must not run, so the script has to be checked whole before the game
  // starts.
  write(dir / "s.txt", "# start\n0 json state.json\n\n200 key Enter Entr\n300 end\n");
  EXPECT_EQ(run(dir, "--dir game s.txt"), 2);
  EXPECT_NE(errors.find("line 4"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Entr"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir / "state.json"));
  EXPECT_TRUE(fs::is_empty(dir / "game"));
}

// A script from someone else (a replay attached to a report) neither chooses the folder of the
// table nor writes outside the folder the runner starts in; exit 2 names the line, nothing runs.
TEST_F(HeadlessRunnerTest, AScriptWritesNowhereButWhereItIsRun) {
  const fs::path work = dir / "work";
  const fs::path other = dir / "other";
  fs::create_directories(work / "game");
  fs::create_directory(other);
  write(other / "VORLIX.HS", "theirs");
  struct Case {
    std::string script;
    std::string mentions;
  };
  for (const Case& c :
       {Case{"# options: --dir " + other.string() + "\n0 scores -\n0 end\n", "script line 1"},
        Case{"# options: --dir=" + other.string() + "\n0 scores -\n0 end\n", "script line 1"},
        Case{"0 scores -\n10 json " + (other / "s.json").string() + "\n", "script line 2"},
        Case{"0 scores -\n10 png ../other/s.png\n", "script line 2"},
        Case{"0 scores -\n0 key a\n10 json game/../../other/s.json\n", "script line 3"}}) {
    write(work / "s.txt", c.script);
    EXPECT_EQ(run(work, "--dir game s.txt"), 2) << c.script;
    EXPECT_NE(errors.find(c.mentions), std::string::npos) << c.script << ": " << errors;
    EXPECT_EQ(filesIn(other), (std::map<std::string, std::string>{{"VORLIX.HS", "theirs"}}));
  }
}

// A replay cut off in the middle of its last line (a full disk, a kill) plays up to there, and
// the runner says where it stopped reading.
TEST_F(HeadlessRunnerTest, AReplayCutOffInItsLastLinePlaysUpToThere) {
  fs::create_directory(dir / "game");
  const std::string replay =
      "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n0 scores -\n500 text ABC\n"
      "500 key Enter\n1500 json menu.json\n";
  for (const char* torn : {"1924 key ", "1924 key Ent", "19"}) {
    write(dir / "r.replay", replay + torn);
    ASSERT_EQ(run(dir, "--dir game r.replay"), 0) << torn << ": " << errors;
    EXPECT_EQ(nlohmann::json::parse(read(dir / "menu.json"))["playerInitials"], "ABC");
    EXPECT_EQ(errors,
              "vorlix-headless: script line 6 has no line end and does not read: taken as cut "
              "off, the script ends before it\n");
  }
}

// A named pipe in the table's place is not opened (nobody would ever read it): the table a
// script starts from takes its place.
TEST_F(HeadlessRunnerTest, AStartingTableReplacesANamedPipeWithoutWaiting) {
  fs::create_directory(dir / "game");
  write(dir / "s.txt", "0 scores 4142\n0 json state.json\n0 end\n");
  ASSERT_EQ(::mkfifo((dir / "game" / "VORLIX.HS").c_str(), 0600), 0);
  ASSERT_EQ(run(dir, "--dir game s.txt"), 0) << errors;
  EXPECT_EQ(read(dir / "game" / "VORLIX.HS"), "AB");
  ASSERT_EQ(::mkfifo((dir / "game" / "pipe").c_str(), 0600), 0);
  fs::remove(dir / "game" / "VORLIX.HS");
  fs::create_symlink("pipe", dir / "game" / "VORLIX.HS");
  ASSERT_EQ(run(dir, "--dir game s.txt"), 0) << errors;
  EXPECT_EQ(read(dir / "game" / "pipe"), "AB");
}

// A snapshot whose path names a named pipe (nobody reads it) or a folder is not written, and
// nothing waits for a reader: the run stops with exit 1 and names the path.
TEST_F(HeadlessRunnerTest, ASnapshotIntoANamedPipeNeverWaits) {
  fs::create_directory(dir / "game");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir / "linked");
  fs::create_directory(dir / "folder");
  for (const std::string action : {"png", "json"}) {
    for (const std::string path : {"pipe", "linked", "folder"}) {
      write(dir / "s.txt", "0 " + action + " " + path + "\n0 end\n");
      // The limit only keeps a fault from holding the tests up.
      const std::string command = "cd '" + dir.string() +
                                  "' && timeout 20 '" VORLIX_HEADLESS_BIN "' --dir game s.txt 2>'" +
                                  (dir / "stderr.txt").string() + "'";
      const int status = std::system(command.c_str());
      errors = read(dir / "stderr.txt");
      ASSERT_TRUE(WIFEXITED(status)) << action << " " << path;
      EXPECT_EQ(WEXITSTATUS(status), 1) << action << " " << path << ": " << errors;
      EXPECT_NE(errors.find("cannot write " + path), std::string::npos) << errors;
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// Whatever the game does with the keys, two runs of one script give the same bytes.
TEST_F(HeadlessRunnerTest, ARunIsRepeatableByteForByte) {
  const std::string script =
      "0 png shot0.png\n"
      "0 json state0.json\n"
      "1000 key Enter\n"
      "2000 text abc\n"
      "2500 key Enter\n"
      "4000 png shot1.png\n"
      "4000 json state1.json\n"
      "4000 key p\n"
      "9000 json state2.json\n"
      "9000 png shot2.png\n"
      "9000 key Right Right Down\n"
      "15000 json state3.json\n"
      "15000 end\n";
  std::map<std::string, std::string> firstRun;
  for (const char* name : {"one", "two"}) {
    // Each run has a folder of its own but uses the same relative names, so nothing left by the
    // first can reach the second.
    const fs::path work = dir / name;
    fs::create_directories(work / "game");
    write(work / "s.txt", script);
    EXPECT_EQ(run(work, "--clock 08:30:15 --dir game s.txt"), 0) << errors;
    std::map<std::string, std::string> files = filesIn(work);
    for (const auto& [file, bytes] : filesIn(work / "game")) {
      // The prefix keeps files of the game folder apart from files of the same name in the work
      // folder.
      files["game/" + file] = bytes;
    }
    // Empty means the first pass: the script itself is among the files, so the map is filled after
    // it.
    if (firstRun.empty()) {
      firstRun = files;
    } else {
      EXPECT_EQ(files, firstRun);
    }
  }
  // Asserted before the lookup, because `operator[]` on a map would quietly add an empty entry for
  // a missing file.
  ASSERT_TRUE(firstRun.count("shot0.png"));
  EXPECT_EQ(firstRun["shot0.png"].substr(0, 8), "\x89PNG\r\n\x1a\n");
  ASSERT_TRUE(firstRun.count("state0.json"));
  const nlohmann::json state = nlohmann::json::parse(firstRun["state0.json"]);
  EXPECT_EQ(state["timeMs"], 0);
  EXPECT_EQ(state["textRows"].size(), 25u);
  // The table has ten rows even though the run started with no score file.
  EXPECT_EQ(state["highScores"].size(), 10u);
}

TEST_F(HeadlessRunnerTest, EndStopsTheRunAtItsPlace) {
  // Three lines share time 0, so their order in the file alone decides that the first snapshot is
  // written and the second is not.
  write(dir / "s.txt", "0 json before.json\n0 end\n0 json after.json\n5000 key Enter\n");
  EXPECT_EQ(run(dir, "s.txt"), 0) << errors;
  EXPECT_TRUE(fs::exists(dir / "before.json"));
  EXPECT_FALSE(fs::exists(dir / "after.json"));
}

TEST_F(HeadlessRunnerTest, ASnapshotThatCannotBeWrittenIsARunTimeError) {
  // The script itself is well formed and fails only when the snapshot is written, hence status 1
  // and not the 2 of a refused script.
  write(dir / "s.txt", "0 png no/such/dir/shot.png\n");
  EXPECT_EQ(run(dir, "s.txt"), 1);
  EXPECT_NE(errors.find("no/such/dir/shot.png"), std::string::npos) << errors;
}

}  // namespace
