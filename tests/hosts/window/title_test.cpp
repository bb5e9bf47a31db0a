// The window's title and what it tells the player.

#include "hosts/window/title.h"

#include <gtest/gtest.h>

namespace vorlix {
namespace {

TEST(WindowTitle, NamesTheGameAndAFailedSave) {
  EXPECT_EQ(windowTitle({}), "VORLIX");
  EXPECT_EQ(windowTitle({.scoresNotSaved = "Disk full"}), "VORLIX - scores not saved: Disk full");
}

}  // namespace
}  // namespace vorlix
