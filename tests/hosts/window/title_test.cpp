// The window's title and what it tells the player.

#include "hosts/window/title.h"

#include <gtest/gtest.h>

namespace vorlix {
namespace {

TEST(WindowTitle, NamesTheGameAndAFailedSave) {
  EXPECT_EQ(windowTitle({}), "VORLIX");
  TitleStatus status;
  status.scoresNotSaved = "Disk full";
  EXPECT_EQ(windowTitle(status), "VORLIX - scores not saved: Disk full");
  status.notice = "sound off";
  status.paused = true;
  EXPECT_EQ(windowTitle(status), "VORLIX - paused - sound off - scores not saved: Disk full");
  EXPECT_EQ(windowTitle({true, {}, {}, {}}), "VORLIX - paused");
  EXPECT_EQ(windowTitle({false, "volume 70%", {}, {}}), "VORLIX - volume 70%");
  EXPECT_EQ(windowTitle({true, {}, {}, kReplayNotice}), "VORLIX - REPLAY - paused");
}

TEST(WindowTitle, ThePictureShowsWhatTheTitleSays) {
  TitleStatus status{true, "volume 40%", "Disk full", kReplayNotice};
  const std::vector<std::string> all = {"REPLAY", "PAUSED - any key plays on", "volume 40%",
                                        "scores not saved: Disk full"};
  EXPECT_EQ(pictureNotices(status, true), all);
  // The failed save stays in the title; over the picture only for a while.
  EXPECT_EQ(pictureNotices(status, false).size(), 3u);
  EXPECT_TRUE(pictureNotices({}, true).empty());
}

}  // namespace
}  // namespace vorlix
