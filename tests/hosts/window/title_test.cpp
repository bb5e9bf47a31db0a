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
  EXPECT_EQ(windowTitle({true, {}, {}}), "VORLIX - paused");
  EXPECT_EQ(windowTitle({false, "volume 70%", {}}), "VORLIX - volume 70%");
}

}  // namespace
}  // namespace vorlix
