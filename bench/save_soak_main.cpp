// Saves of the high-score table cut short at random moments. A child program signs a player in
// and has one personal high after another, each saved; it is killed at a random moment. The
// file must then hold one whole table, the last saved or the one before, never a mix; the next
// save must work and leave nothing beside the file.
//
//   vorlix_save_soak [--rounds N] [--seed S]
//
// Exits 1 at the first round that breaks one of these.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

constexpr const char* kPlayer = "AAA";

// Nine other players around the one whose best keeps rising, so a file made of two tables would
// show.
vorlix::HighScoreTable tableWith(float best) {
  vorlix::HighScoreTable table;
  for (int i = 0; i < 9; ++i) {
    table.rows[static_cast<std::size_t>(i)] = {"P" + std::to_string(i) + "X",
                                               static_cast<float>(100 * (9 - i)), 3};
  }
  table.rows[9] = {kPlayer, best, 7};
  vorlix::sortHighScoreRows(table);
  return table;
}

std::string bytesOf(const vorlix::HighScoreTable& table) {
  std::string bytes;
  for (const vorlix::HighScoreEntry& r : table.rows) {
    bytes += "\"" + r.initials + "\"," + std::to_string(static_cast<int>(r.score)) + "," +
             std::to_string(r.level) + "\r\n";
  }
  return bytes + "\x1a";
}

// A game in `dir` with the player signed in and their row marked, as after the menu's showing.
struct Session {
  explicit Session(const std::string& dir) : platform(host, dir), game(platform) {
    game.constants.hiScoreFileName = std::string(vorlix::kHighScoreFileName);
    game.frontEnd.playerInitials = kPlayer;
    vorlix::loadHighScores(game);
    for (int i = 0; i < vorlix::HighScoreTable::kRows; ++i) {
      if (game.frontEnd.highScores.rows[static_cast<std::size_t>(i)].initials == kPlayer) {
        game.frontEnd.playerSlot = static_cast<vorlix::i16>(i);
      }
    }
  }
  // The player's next best, saved; false when the save failed.
  bool saveBest(float best) {
    vorlix::HighScoreEntry& own =
        game.frontEnd.highScores.rows[static_cast<std::size_t>(game.frontEnd.playerSlot)];
    own.score = best;
    own.level = 7;
    vorlix::saveHighScores(game);
    return !host.saveOutcomes().empty() && host.saveOutcomes().back().empty();
  }
  vorlix::HeadlessHost host;
  vorlix::Platform platform;
  vorlix::Game game;
};

int usage() {
  std::cerr << "usage: vorlix_save_soak [--rounds N] [--seed S]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 500;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    try {
      if (arg == "--rounds") {
        rounds = std::stoi(argv[i + 1]);
      } else if (arg == "--seed") {
        seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
      } else {
        return usage();
      }
    } catch (const std::exception&) {
      return usage();
    }
  }
  if (argc % 2 == 0) {
    return usage();
  }
  const vorlix::ScratchDirectory scratch("vorlix-save-soak");
  const std::filesystem::path file = std::filesystem::path(scratch.path()) / "VORLIX.HS";
  std::ofstream(file, std::ios::binary) << bytesOf(tableWith(1));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> killAfterMicros(0, 20000);
  float best = 1;
  int cutShort = 0;
  for (int round = 1; round <= rounds; ++round) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      Session session(scratch.path());
      for (float next = best + 1;; ++next) {
        session.saveBest(next);
      }
    }
    ::usleep(static_cast<useconds_t>(killAfterMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    // One whole table: the player's best as the file holds it, and every other byte to match.
    const std::string bytes = vorlix::fileBytes(file);
    const std::size_t at = bytes.find(std::string("\"") + kPlayer + "\",");
    const float found = at == std::string::npos ? -1 : std::stof(bytes.substr(at + 6));
    if (found < best || bytes != bytesOf(tableWith(found))) {
      std::printf("FAILED in round %d: the file is not one whole table:\n%s\n", round,
                  bytes.c_str());
      return 1;
    }
    cutShort += std::filesystem::exists(file.string() + ".tmp") ? 1 : 0;

    // The next save works and clears what the killed one left.
    best = found + 1;
    if (!Session(scratch.path()).saveBest(best) ||
        vorlix::fileBytes(file) != bytesOf(tableWith(best))) {
      std::printf("FAILED in round %d: the save after the kill did not work\n", round);
      return 1;
    }
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      if (entry.path() != file) {
        std::printf("FAILED in round %d: %s left behind\n", round, entry.path().c_str());
        return 1;
      }
    }
  }
  std::printf(
      "%d saves killed at random moments (%d with a temporary file left behind, cleared "
      "by the next save); the best rose to %.0f; every file whole\n",
      rounds, cutShort, static_cast<double>(best));
  return 0;
}
