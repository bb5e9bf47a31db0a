// What the windowed game decides before its window opens: the command line, the player's
// folders and the settings file.

#include "hosts/window/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/folders.h"
#include "hosts/window/options.h"
#include "hosts/window/settings.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

// Checks the decisions made before the window opens, from the parts up to the whole launch. An
// environment here is a lookup over a map, so a test decides exactly which variables exist. The
// launch helper passes it with the arguments to prepareLaunch and keeps the result beside what was
// printed. Other tests call the command line parser, the folder rules and the settings functions
// directly. Tests that write files do so under scratch folders, and several steps in the settings
// tests build on the file the step before left behind.
Environment environment(std::map<std::string, std::string> variables) {
  // The function owns the map, because it lives on after this call's argument is gone.
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto it = variables.find(std::string(name));
    // A missing variable is nullopt, while one set to nothing comes back as an empty string. The
    // folder tests need both to show that they are treated alike.
    if (it == variables.end()) {
      return std::nullopt;
    }
    return it->second;
  };
}

// A scratch folder that is gone after the test.
class Scratch {
 public:
  Scratch() : dir_("vorlix-launch") {}
  fs::path path() const { return dir_.path(); }

 private:
  ScratchDirectory dir_;
};

// Makes the parent folders first and replaces a file that is already there. Binary mode keeps line
// ends as given, and the temporary stream closes within the statement, so the text can be read
// back on return.
void writeFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// What a launch decided, with its stdout and stderr kept apart so that a test can demand that one
// of them stayed empty.
struct Outcome {
  LaunchOrExit result;
  std::string out;
  std::string err;
};

Outcome launch(std::vector<std::string_view> args, const Environment& env) {
  std::ostringstream out;
  std::ostringstream err;
  // The two texts start empty and are filled in afterwards, since the streams hold nothing until
  // prepareLaunch has run.
  Outcome outcome{prepareLaunch(args, env, out, err), "", ""};
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

// ---------------------------------------------------------------- the command line

TEST(CommandLine, ReadsEveryOption) {
  // An expected line names just the fields its arguments set. The others keep their defaults, so
  // each case also shows that an option leaves the rest alone.
  struct Case {
    std::vector<std::string_view> args;
    CommandLine expected;
  };
  for (const Case& c : {
           Case{{}, {}},
           Case{{"--help"}, {.help = true}},
           Case{{"--version"}, {.version = true}},
           Case{{"--dir", "/tmp/x"}, {.dir = "/tmp/x"}},
           Case{{"--dir=/tmp/y z"}, {.dir = "/tmp/y z"}},
           Case{{"--fullscreen"}, {.fullscreen = true}},
           // A window size asks for a window, over a fullscreen in the settings.
           Case{{"--window", "960x720"}, {.fullscreen = false, .window = WindowSize{960, 720}}},
           Case{{"--fullscreen", "--window=640x400"},
                {.fullscreen = false, .window = WindowSize{640, 400}}},
           Case{{"--mute"}, {.mute = true}},
           Case{{"--volume", "0"}, {.volume = 0}},
           Case{{"--volume=100", "--mute"}, {.mute = true, .volume = 100}},
           Case{{"--volume", "40", "--volume", "60"}, {.volume = 60}},  // the last one counts
           Case{{"--submit", "run.replay"}, {.submit = "run.replay"}},
       }) {
    const CommandLine line = parseCommandLine(c.args);
    const std::string shown = c.args.empty() ? "(none)" : std::string(c.args[0]);
    EXPECT_EQ(line.help, c.expected.help) << shown;
    EXPECT_EQ(line.version, c.expected.version) << shown;
    EXPECT_EQ(line.dir, c.expected.dir) << shown;
    EXPECT_EQ(line.fullscreen, c.expected.fullscreen) << shown;
    EXPECT_EQ(line.window, c.expected.window) << shown;
    EXPECT_EQ(line.mute, c.expected.mute) << shown;
    EXPECT_EQ(line.volume, c.expected.volume) << shown;
    EXPECT_EQ(line.submit, c.expected.submit) << shown;
  }
}

TEST(CommandLine, ABadLineIsOneClearLineAndExitTwo) {
  Scratch home;
  // HOME is usable here, so a refusal comes from the arguments and not from a missing home folder.
  const Environment env = environment({{"HOME", home.path().string()}});
  struct Case {
    std::vector<std::string_view> args;
    std::string message;
  };
  for (const Case& c : {
           Case{{"--frobnicate"},
                "vorlix: unknown option --frobnicate (vorlix --help lists the "
                "options)\n"},
           Case{{"-h"}, "vorlix: unexpected argument \"-h\" (vorlix --help lists the options)\n"},
           Case{{"scores.hs"},
                "vorlix: unexpected argument \"scores.hs\" (vorlix --help lists the options)\n"},
           Case{{"--volume"}, "vorlix: --volume needs a value: --volume N\n"},
           Case{{"--volume", "101"},
                "vorlix: --volume needs a whole number from 0 to 100, not \"101\"\n"},
           Case{{"--volume", "-5"},
                "vorlix: --volume needs a whole number from 0 to 100, not \"-5\"\n"},
           Case{{"--volume=loud"},
                "vorlix: --volume needs a whole number from 0 to 100, not \"loud\"\n"},
           Case{{"--window", "1280"},
                "vorlix: --window needs WIDTHxHEIGHT in pixels (such as 960x720), not "
                "\"1280\"\n"},
           Case{{"--window", "0x480"},
                "vorlix: --window needs WIDTHxHEIGHT in pixels (such as 960x720), not "
                "\"0x480\"\n"},
           Case{{"--window", "10x10"},
                "vorlix: --window 10x10 is smaller than the smallest window, 160x120\n"},
           Case{{"--window=159x120"},
                "vorlix: --window 159x120 is smaller than the smallest window, 160x120\n"},
           Case{{"--mute=yes"}, "vorlix: --mute takes no value\n"},
           Case{{"--dir="}, "vorlix: --dir needs a folder\n"},
           Case{{"--dir", "/no/such/folder"},
                "vorlix: --dir: \"/no/such/folder\" is not an existing folder\n"},
           // A bad option stops the line even after --help.
           Case{{"--help", "--bogus"},
                "vorlix: unknown option --bogus (vorlix --help lists the options)\n"},
       }) {
    // The whole launch is run, not just the parser, since the exit status, the exact wording and
    // the silent stdout are all part of the promise.
    const Outcome outcome = launch(c.args, env);
    EXPECT_FALSE(outcome.result.launch) << c.message;
    EXPECT_EQ(outcome.result.exitStatus, 2) << c.message;
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_FALSE(fs::exists(home.path() / ".local")) << "a refused line made a folder";
}

// A replay that cannot be watched is told in the window's own words, one line, exit 2; a named
// pipe in its place is not waited on.
TEST(CommandLine, AReplayThatCannotBeWatchedIsOneLineOfTheWindowsOwn) {
  Scratch home;
  const Environment env = environment({{"HOME", home.path().string()}});
  writeFile(home.path() / "help.replay", "# options: --help\n0 key a\n");
  writeFile(home.path() / "bogus.replay", "# options: --clock 14:02:07 --bogus 3\n0 key a\n");
  struct Case {
    std::string file;
    std::string mentions;
  };
  std::vector<Case> cases = {Case{"help.replay", "script line 1: \"--help\" may not stand"},
                             Case{"bogus.replay", "script line 1: unknown option \"--bogus\""}};
#ifndef __EMSCRIPTEN__  // the browser's file system has no named pipes
  ASSERT_EQ(::mkfifo((home.path() / "pipe.replay").c_str(), 0600), 0);
  cases.push_back(Case{"pipe.replay", "pipe.replay\": it is not a plain file"});
#endif
  for (const Case& c : cases) {
    const std::string path = (home.path() / c.file).string();
    const Outcome outcome = launch({"--replay", path}, env);
    EXPECT_FALSE(outcome.result.launch) << c.file;
    EXPECT_EQ(outcome.result.exitStatus, 2) << c.file;
    EXPECT_TRUE(outcome.err.starts_with("vorlix: --replay: ")) << outcome.err;
    EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("vorlix-headless"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("usage"), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
}

// A replay whose last line was cut off (a full disk, a kill) is watched up to there.
TEST(CommandLine, AReplayCutOffInItsLastLineIsWatchedUpToThere) {
  Scratch home;
  const Environment env = environment({{"HOME", home.path().string()}});
  writeFile(home.path() / "torn.replay",
            "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n0 scores -\n"
            "500 key a\n1924 key ");
  const Outcome outcome = launch({"--replay", (home.path() / "torn.replay").string()}, env);
  ASSERT_TRUE(outcome.result.launch) << outcome.err;
  ASSERT_TRUE(outcome.result.launch->replay);
  EXPECT_EQ(outcome.result.launch->replay->script.events.size(), 1u);
  EXPECT_EQ(outcome.err,
            "vorlix: --replay: script line 4 has no line end and does not read: taken as cut "
            "off, the script ends before it\n");
}

TEST(CommandLine, AWindowLargerThanTheScreenIsFittedToIt) {
  // An empty result means that the size fits as it is and nothing has to change.
  EXPECT_FALSE(fitWindowToScreen({1920, 1080}, 1920, 1080));
  EXPECT_FALSE(fitWindowToScreen({160, 120}, 1920, 1080));
  // The tighter side sets one factor for both: 1920 / 3000 is 0.64 and 1050 / 2000 is 0.525, so
  // 3000 becomes 1575.
  EXPECT_EQ(fitWindowToScreen({3000, 2000}, 1920, 1050), (WindowSize{1575, 1050}));
  // Here the width is the tighter side: 1920 / 4000 is 0.48, and 1000 rows become 480.
  EXPECT_EQ(fitWindowToScreen({4000, 1000}, 1920, 1080), (WindowSize{1920, 480}));
  // The factor 0.12 would leave a width of 120. The smallest window's 160 takes over, so the
  // proportions are given up here.
  EXPECT_EQ(fitWindowToScreen({1000, 9000}, 1920, 1080), (WindowSize{160, 1080}));
}

TEST(CommandLine, HelpAndVersionAnswerAndExitZero) {
  // The home folder does not exist, so the answers must come without needing one.
  const Environment env = environment({{"HOME", "/nonexistent"}});
  const Outcome help = launch({"--help"}, env);
  EXPECT_FALSE(help.result.launch);
  EXPECT_EQ(help.result.exitStatus, 0);
  EXPECT_EQ(help.err, "");
  // Looks for fragments and not the full text, so the help can be reworded or reordered as long as
  // these stay in it.
  for (const std::string_view word :
       {"--dir DIR", "--fullscreen", "--window WxH", "--mute", "--volume N", "--version", "F11",
        "F12", "Ctrl+minus", "Ctrl+plus", "VORLIX.HS", "~/.local/share/vorlix/", "vorlix.conf",
        "key.up"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Outcome version = launch({"--version"}, env);
  EXPECT_EQ(version.result.exitStatus, 0);
  EXPECT_EQ(version.out, versionText() + "\n");
  // Just the start is fixed, which lets the numbers after the first point move on.
  EXPECT_TRUE(version.out.starts_with("vorlix 1."));
}

// ---------------------------------------------------------------- the player's folders

TEST(Folders, FollowTheEnvironmentAndDir) {
  // In the expected paths, nullopt means that no place could be worked out. A folder from
  // XDG_DATA_HOME gets "vorlix" added, so /d gives /d/vorlix, while one from --dir is used exactly
  // as named, so /x stays /x.
  struct Case {
    std::map<std::string, std::string> variables;
    std::optional<std::string> dir;
    std::optional<fs::path> data;
    std::optional<fs::path> settings;
  };
  for (const Case& c : {
           Case{{{"HOME", "/home/p"}},
                {},
                "/home/p/.local/share/vorlix",
                "/home/p/.config/vorlix/vorlix.conf"},
           Case{{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
                {},
                "/d/vorlix",
                "/c/vorlix/vorlix.conf"},
           // Empty or relative names count as not set.
           Case{{{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "rel"}},
                {},
                "/home/p/.local/share/vorlix",
                "/home/p/.config/vorlix/vorlix.conf"},
           // --dir moves the table, not the settings.
           Case{{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}},
                "games/mine",
                "games/mine",
                "/home/p/.config/vorlix/vorlix.conf"},
           Case{{}, {}, std::nullopt, std::nullopt},
           Case{{{"HOME", "relative"}}, {}, std::nullopt, std::nullopt},
           Case{{}, "/x", "/x", std::nullopt},
       }) {
    const Environment env = environment(c.variables);
    EXPECT_EQ(playerDataFolder(env, c.dir), c.data) << c.dir.value_or("-");
    // The settings path is asked for without the --dir value, which therefore cannot move it. With
    // --dir alone and no HOME there is a data folder but no settings file.
    EXPECT_EQ(settingsFile(env), c.settings);
  }
}

TEST(Folders, TheDataFolderIsMadeOnFirstUsePrivateToThePlayer) {
  Scratch home;
  const Environment env = environment({{"HOME", home.path().string()}});
  const Outcome first = launch({}, env);
  ASSERT_TRUE(first.result.launch) << first.err;
  EXPECT_EQ(first.err, "");
  const fs::path data = home.path() / ".local/share/vorlix";
  EXPECT_EQ(first.result.launch->dataFolder, data);
  ASSERT_TRUE(fs::is_directory(data));
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(home.path() / ".config")) << "settings are written only on a change";
  // The next day the same folder, with what was left in it.
  writeFile(data / "VORLIX.HS", "kept");
  ASSERT_TRUE(launch({}, env).result.launch);
  EXPECT_EQ(fileBytes(data / "VORLIX.HS"), "kept");

  // With --dir the folder is the one named, and nothing is made under the home folder.
  Scratch other;
  Scratch emptyHome;
  const Outcome moved =
      launch({"--dir", other.path().string()}, environment({{"HOME", emptyHome.path()}}));
  ASSERT_TRUE(moved.result.launch) << moved.err;
  EXPECT_EQ(moved.result.launch->dataFolder, other.path());
  EXPECT_TRUE(fs::is_empty(emptyHome.path()));

  const Outcome homeless = launch({}, environment({}));
  EXPECT_FALSE(homeless.result.launch);
  EXPECT_EQ(homeless.result.exitStatus, 2);
  EXPECT_NE(homeless.err.find("HOME"), std::string::npos);
}

// ---------------------------------------------------------------- settings

TEST(Settings, ReadsEveryKeyAndTheCommandLineWins) {
  // The text mixes forms that must all be accepted: a comment, a blank line, a CR before the
  // newline, blanks around a line, none around the equals sign, and on, On or yes for a switch.
  const SettingsRead read = parseSettings(
      "# my settings\n"
      "fullscreen = on\r\n"
      "  window=960x720  \n"
      "\n"
      "volume = 70\n"
      "mute = yes\n"
      "integer-scaling = On\n"
      "key.up = w W\n"
      "key.left = a\n"
      "key.down = s\n"
      "key.right = d\n"
      "key.gap = e ;\n"
      "server = https://table.example.org\n");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(read.problems.empty()) << read.problems.front();
  EXPECT_EQ(read.settings.server, "https://table.example.org");
  EXPECT_EQ(parseSettings("server =\n").settings.server, std::nullopt);  // off
  const Settings& s = read.settings;
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.window, (WindowSize{960, 720}));
  EXPECT_EQ(s.volume, 70);
  EXPECT_TRUE(s.mute);
  EXPECT_TRUE(s.integerScaling);
  // The direction keys carry a scan code and no character, the gap key a blank and no scan code.
  // Seven characters are written but six entries are expected, because w and W count as one key.
  const KeyBindings expected = {{'w', Key{0, scan::kUp}},   {'a', Key{0, scan::kLeft}},
                                {'s', Key{0, scan::kDown}}, {'d', Key{0, scan::kRight}},
                                {'e', Key{' ', 0}},         {';', Key{' ', 0}}};
  EXPECT_EQ(s.extraKeys, expected);

  // An empty command line leaves the settings' choices as they are.
  WindowChoices chosen = chooseWindow(s, {});
  EXPECT_TRUE(chosen.fullscreen);
  EXPECT_EQ(chosen.volume, 70);
  EXPECT_TRUE(chosen.mute);
  EXPECT_EQ(chosen.extraKeys, expected);
  // The file says fullscreen, but a window size on the command line also turns that off. The
  // volume of 20 likewise replaces the file's 70.
  chosen = chooseWindow(
      s, parseCommandLine(std::vector<std::string_view>{"--window", "640x480", "--volume", "20"}));
  EXPECT_FALSE(chosen.fullscreen);
  EXPECT_EQ(chosen.window, (WindowSize{640, 480}));
  EXPECT_EQ(chosen.volume, 20);

  // An empty text gives the values a player without a settings file starts with.
  const Settings defaults = parseSettings("").settings;
  EXPECT_FALSE(defaults.fullscreen);
  EXPECT_FALSE(defaults.window);
  EXPECT_EQ(defaults.volume, 100);
  EXPECT_TRUE(defaults.extraKeys.empty());
}

TEST(Settings, ABadLineIsReportedOnceAndIgnored) {
  const SettingsRead read = parseSettings(
      "volume = 60\n"
      "volume = 250\n"
      "fullscreen = maybe\n"
      "window = big\n"
      "colour = green\n"
      "just words\n"
      "key.jump = j\n"
      "key.up = ww\n"
      "mute = on\n"
      "window = 100x80\n");
  const std::vector<std::string> expected = {
      "line 2: volume needs a whole number from 0 to 100, not \"250\"",
      "line 3: fullscreen needs on or off, not \"maybe\"",
      "line 4: window needs WIDTHxHEIGHT in pixels, not \"big\"",
      "line 5: unknown setting \"colour\"",
      "line 6: not a \"key = value\" line: \"just words\"",
      "line 7: unknown setting \"key.jump\" (the extra keys are key.up, key.left, key.down, "
      "key.right and key.gap)",
      "line 8: key.up needs single characters, blank-separated, not \"ww\"",
      "line 10: window is smaller than the smallest window, 160x120: \"100x80\"",
  };
  // The whole list is compared, so the order must be that of the file and the good lines must not
  // appear in it.
  EXPECT_EQ(read.problems, expected);
  EXPECT_EQ(read.settings.volume, 60);  // the good lines still count
  EXPECT_TRUE(read.settings.mute);
  EXPECT_FALSE(read.settings.fullscreen);
  // The two characters of "ww" are not taken as two keys; the line binds nothing.
  EXPECT_TRUE(read.settings.extraKeys.empty());

  // At start each is one line on stderr, and the game starts all the same.
  Scratch home;
  writeFile(home.path() / ".config/vorlix/vorlix.conf", "volume = 250\nmute = on\n");
  const Outcome outcome = launch({}, environment({{"HOME", home.path().string()}}));
  ASSERT_TRUE(outcome.result.launch);
  EXPECT_EQ(outcome.err, "vorlix: " + (home.path() / ".config/vorlix/vorlix.conf").string() +
                             ": line 1: volume needs a whole number from 0 to 100, not \"250\" "
                             "(ignored)\n");
  EXPECT_TRUE(outcome.result.launch->window.mute);
  EXPECT_EQ(outcome.result.launch->window.settingsFile, home.path() / ".config/vorlix/vorlix.conf");
}

// Extra keys add keys: a binding of a key that steers already is a bad line, and the key keeps
// its own meaning.
TEST(Settings, ExtraKeysNeverTakeTheGamesOwn) {
  struct Case {
    std::string line;
    std::string problem;  // empty: bound
  };
  const std::string own = ": the game's own keys keep their meaning";
  for (const Case& c : {
           Case{"key.down = 8 h", "key.down cannot take \"8 h\"" + own},
           Case{"key.up = K", "key.up cannot take \"k\"" + own},
           Case{"key.gap = s p", "key.gap cannot take \"p\"" + own},
           Case{"key.left = 4", "key.left cannot take \"4\"" + own},
           Case{"key.right = M 6 2", "key.right cannot take \"2 6 m\"" + own},
           Case{"key.down = s 5 j", ""},
       }) {
    const SettingsRead read = parseSettings(c.line + "\n");
    if (c.problem.empty()) {
      EXPECT_TRUE(read.problems.empty()) << c.line;
      EXPECT_EQ(read.settings.extraKeys.size(), 3u) << c.line;
    } else {
      EXPECT_EQ(read.problems, std::vector<std::string>{"line 1: " + c.problem}) << c.line;
      EXPECT_TRUE(read.settings.extraKeys.empty()) << c.line;
    }
  }

  // From the file to the keys: 8 and Shift+H still steer up, the other line still binds.
  Scratch home;
  writeFile(home.path() / ".config/vorlix/vorlix.conf", "key.down = 8 h\nkey.up = w\n");
  const Outcome outcome = launch({}, environment({{"HOME", home.path().string()}}));
  ASSERT_TRUE(outcome.result.launch);
  EXPECT_NE(outcome.err.find("line 1: key.down cannot take \"8 h\""), std::string::npos)
      << outcome.err;
  const KeyBindings& keys = outcome.result.launch->window.extraKeys;
  EXPECT_EQ(keys, (KeyBindings{{'w', Key{0, scan::kUp}}}));
  for (const char symbol : {'8', 'h'}) {
    EXPECT_FALSE(keyDown({.symbol = symbol}, keys).key) << "its text steers, as ever";
  }
}

// What a settings line quotes is shown as the runner shows it: unprintable bytes as \xHH, and
// no more than 40 characters of it.
TEST(Settings, ABadLineQuotesItsBytesEscapedAndCut) {
  struct Case {
    std::string line;
    std::string problem;
  };
  for (const Case& c : {
           Case{"volume = \x1b[2J\xff",
                "volume needs a whole number from 0 to 100, not \"\\x1B[2J\\xFF\""},
           Case{"colour\a = green", "unknown setting \"colour\\x07\""},
           Case{"key.\x80 = w",
                "unknown setting \"key.\\x80\" (the extra keys are key.up, key.left, "
                "key.down, key.right and key.gap)"},
           Case{std::string(300'000, 'x'),
                "not a \"key = value\" line: \"" + std::string(40, 'x') + "...\""},
           Case{"mute = " + std::string(100, 'y'),
                "mute needs on or off, not \"" + std::string(40, 'y') + "...\""},
       }) {
    const SettingsRead read = parseSettings(c.line + "\n");
    ASSERT_EQ(read.problems.size(), 1u) << c.problem;
    EXPECT_EQ(read.problems[0], "line 1: " + c.problem);
  }
}

// A settings file that is no small plain file is not read at all: the game neither waits for a
// pipe nor reads a device or a huge file, and says so naming the file. A change of a setting
// leaves such a file as it is.
TEST(Settings, OnlyASmallPlainFileIsRead) {
  Scratch home;
  const fs::path file = home.path() / ".config/vorlix/vorlix.conf";
  const Environment env = environment({{"HOME", home.path().string()}});
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"a folder", [&] { fs::create_directory(file); }, "a folder, not a file"},
      {"a 300 MB line, sparse",
       [&] {
         writeFile(file, "volume = 50\nkey.up = ");
         fs::resize_file(file, std::uintmax_t{300} << 20);
       },
       "larger than 1 MiB"},
      {"one byte too many",
       [&] {
         writeFile(file, "mute = on\n" + std::string((std::size_t{1} << 20) - 10, '#') + "\n");
       },
       "larger than 1 MiB"},
  };
#ifndef __EMSCRIPTEN__  // the browser's file system has no named pipes or devices
  cases.push_back({"a pipe nobody writes into", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
                   "not a plain file"});
  cases.push_back(
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "not a plain file"});
#endif
  for (const Case& c : cases) {
    fs::create_directories(file.parent_path());
    c.make();
    const Outcome outcome = launch({}, env);
    ASSERT_TRUE(outcome.result.launch) << c.name;
    EXPECT_EQ(outcome.err, "vorlix: " + file.string() + ": " + c.problem + " (ignored)\n")
        << c.name;
    EXPECT_FALSE(outcome.result.launch->window.mute) << c.name;  // the defaults
    const fs::file_type type = fs::symlink_status(file).type();
    const std::uintmax_t size = type == fs::file_type::regular ? fs::file_size(file) : 0;
    EXPECT_EQ(writeSetting(file, "mute", "on"), c.problem + ", left as it is") << c.name;
    EXPECT_EQ(fs::symlink_status(file).type(), type) << c.name;
    if (type == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(file), size) << c.name;
    }
    fs::remove_all(file);
  }
  writeFile(file, "mute = on\n" + std::string((std::size_t{1} << 20) - 11, '#') + "\n");
  EXPECT_TRUE(launch({}, env).result.launch->window.mute) << "exactly 1 MiB is read";
}

TEST(Settings, AChangeRewritesItsOwnLineAndKeepsTheRest) {
  const std::string text =
      "# my settings\n"
      "volume = 70\n"
      "key.up = w\n"
      "volume = 60   \n"
      "mute = off";
  EXPECT_EQ(withSetting(text, "volume", "40"),
            "# my settings\nvolume = 70\nkey.up = w\nvolume = 40\nmute = off");
  EXPECT_EQ(withSetting(text, "fullscreen", "on"), text + "\nfullscreen = on\n");
  EXPECT_EQ(withSetting("", "mute", "on"), "mute = on\n");
  EXPECT_EQ(withSetting("# volume = 3\n", "volume", "5"), "# volume = 3\nvolume = 5\n");
  // A file of CR LF lines stays one, whether a line is changed or added.
  struct Change {
    std::string before;
    std::string key;
    std::string after;
  };
  for (const Change& c : {
           Change{"volume = 70\r\nmute = off\r\n", "volume", "volume = 40\r\nmute = off\r\n"},
           Change{"volume = 70  \r\nmute = off", "volume", "volume = 40\r\nmute = off"},
           Change{"mute = off\r\nvolume = 7\r", "volume", "mute = off\r\nvolume = 40\r"},
           Change{"# mine\r\nmute = off\r\n", "volume", "# mine\r\nmute = off\r\nvolume = 40\r\n"},
           Change{"# mine\r\nmute = off", "volume", "# mine\r\nmute = off\r\nvolume = 40\r\n"},
           Change{"# mine\nmute = off\r\n", "volume", "# mine\nmute = off\r\nvolume = 40\n"},
       }) {
    EXPECT_EQ(withSetting(c.before, c.key, "40"), c.after) << c.before;
  }

  // Written into a folder made on the way, and read back the same.
  Scratch config;
  const fs::path file = config.path() / "vorlix" / "vorlix.conf";
  ASSERT_EQ(writeSetting(file, "fullscreen", onOff(true)), std::nullopt);
  ASSERT_EQ(writeSetting(file, "volume", "30"), std::nullopt);
  ASSERT_EQ(writeSetting(file, "fullscreen", onOff(false)), std::nullopt);
  EXPECT_EQ(fileBytes(file), "fullscreen = off\nvolume = 30\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "nothing is left beside the settings";
  const SettingsRead read = readSettingsFile(file);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.settings.volume, 30);
  EXPECT_TRUE(readSettingsFile(config.path() / "missing.conf").problems.empty());
  // A setting that is already so leaves the file alone (a held volume key at its end): a
  // rewrite would put a new file in its place.
  const auto inode = [&file] {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  ASSERT_EQ(writeSetting(file, "volume", "30"), std::nullopt);
  EXPECT_EQ(inode(), before);
  ASSERT_EQ(writeSetting(file, "volume", "40"), std::nullopt);
  EXPECT_NE(inode(), before);
  ASSERT_EQ(writeSetting(file, "volume", "30"), std::nullopt);

  // A folder that cannot be written says why and leaves the file as it was.
  if (::geteuid() != 0) {
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::optional<std::string> failure = writeSetting(file, "volume", "90");
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Permission denied");
    EXPECT_EQ(fileBytes(file), "fullscreen = off\nvolume = 30\n");
  }
  // A file where the folder should be.
  writeFile(config.path() / "blocked", "x");
  EXPECT_TRUE(writeSetting(config.path() / "blocked" / "vorlix.conf", "mute", "on"));

  // Settings kept elsewhere behind a link are changed there, and the link stays.
  const fs::path kept = config.path() / "dotfiles.conf";
  writeFile(kept, "key.up = w\n");
  const fs::path linked = config.path() / "linked" / "vorlix.conf";
  fs::create_directories(linked.parent_path());
  fs::create_symlink(kept, linked);
  ASSERT_EQ(writeSetting(linked, "mute", "on"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(fileBytes(kept), "key.up = w\nmute = on\n");
  // The same through a relative link to a file of CR LF lines, changed twice.
  writeFile(config.path() / "dotfiles" / "vorlix.conf", "key.up = w\r\nvolume = 70\r\n");
  const fs::path relative = config.path() / "relative" / "vorlix.conf";
  fs::create_directories(relative.parent_path());
  fs::create_symlink("../dotfiles/vorlix.conf", relative);
  ASSERT_EQ(writeSetting(relative, "volume", "40"), std::nullopt);
  ASSERT_EQ(writeSetting(relative, "mute", "on"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(relative));
  EXPECT_EQ(fileBytes(config.path() / "dotfiles" / "vorlix.conf"),
            "key.up = w\r\nvolume = 40\r\nmute = on\r\n");
  // A settings file that cannot be read is never replaced by one that holds a single line.
  const fs::path unreadable = config.path() / "unreadable" / "vorlix.conf";
  fs::create_directories(unreadable);  // a folder in its place
  EXPECT_TRUE(writeSetting(unreadable, "mute", "on"));
  EXPECT_TRUE(fs::is_directory(unreadable));
}

}  // namespace
}  // namespace vorlix
