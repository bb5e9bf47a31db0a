// The keys of one moment, kept in place when few and in a block of their own when many: every
// way of filling, copying and moving them keeps the same keys in the same order.

#include "platform/key_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vorlix {
namespace {

std::vector<Key> keysUpTo(std::size_t n) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < n; ++i) {
    keys.push_back(i % 3 == 0 ? Key{0, static_cast<std::uint8_t>(scan::kF1 + i % 10)}
                              : Key{static_cast<char>('a' + i % 26), 0});
  }
  return keys;
}

// Around the sizes where the keys leave their place and where a block grows.
TEST(KeyList, HoldsItsKeysAcrossEveryChangeOfRoom) {
  for (const std::size_t n : {0, 1, 5, 6, 7, 8, 9, 15, 16, 17, 100, 1000}) {
    const std::vector<Key> keys = keysUpTo(n);
    KeyList pushed;
    for (const Key& key : keys) {
      pushed.push_back(key);
    }
    EXPECT_EQ(pushed, keys) << n;
    EXPECT_EQ(pushed.size(), n);
    EXPECT_EQ(pushed.empty(), n == 0);
    EXPECT_EQ(static_cast<std::vector<Key>>(pushed), keys) << n;

    const KeyList fromVector = keys;
    EXPECT_EQ(fromVector, pushed) << n;
    KeyList copied = pushed;
    KeyList assigned{Key{'z', 0}};
    assigned = copied;
    copied.push_back(Key{'!', 0});  // the copies own their keys
    EXPECT_EQ(assigned, keys) << n;
    EXPECT_EQ(pushed, keys) << n;
    EXPECT_EQ(copied.size(), n + 1);
    EXPECT_EQ(copied[n], (Key{'!', 0}));

    KeyList moved = std::move(copied);
    EXPECT_EQ(moved.size(), n + 1);
    KeyList movedOver = keysUpTo(50);
    movedOver = std::move(moved);
    EXPECT_EQ(movedOver.size(), n + 1);
    EXPECT_EQ(std::vector<Key>(movedOver.begin(), movedOver.end() - 1), keys) << n;
    EXPECT_FALSE(movedOver == pushed);
  }
}

}  // namespace
}  // namespace vorlix
