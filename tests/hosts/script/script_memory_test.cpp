// What reading a script costs in memory: a long replay must not take many times its own size.
// Every allocation of this test program is counted, so that the reader's greatest use can be
// seen while it reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "hosts/script/script.h"

namespace {

// Taken only while a test counts.
bool counting = false;
std::size_t inUse = 0;
std::size_t mostInUse = 0;

// Each block remembers its size in front of it, so that its release is counted too.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Hides where a pointer came from. An optimiser that follows a block from malloc through an
// inlined new to its delete takes the size in front of it for a read out of bounds and the
// free for a mismatch with new; neither is one.
template <typename T>
T* opaque(T* p) {
  asm volatile("" : "+r"(p));
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  auto* block = opaque(static_cast<unsigned char*>(std::malloc(size + kHeader)));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *reinterpret_cast<std::size_t*>(block) = size;
  if (counting) {
    inUse += size;
    mostInUse = std::max(mostInUse, inUse);
  }
  return block + kHeader;
}

namespace {

// Every form of delete ends here.
void release(void* p) {
  if (p == nullptr) {
    return;
  }
  unsigned char* block = opaque(static_cast<unsigned char*>(p)) - kHeader;
  const std::size_t size = *reinterpret_cast<std::size_t*>(block);
  if (counting) {
    inUse -= std::min(inUse, size);
  }
  std::free(opaque(block));
}

}  // namespace

void operator delete(void* p) noexcept {
  release(p);
}

void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}

namespace vorlix {
namespace {

// A replay's lines: a key at its time, a comment now and then. Read, it takes a small multiple
// of its size at the most, and never the hundreds of bytes a line that a list of its own for
// each event's keys and room for a path in every event would take.
TEST(ScriptMemory, AReplayTakesASmallMultipleOfItsSize) {
  std::string text = "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n0 scores -\n";
  const char* keys[] = {"Up", "Down", "Left", "Right", "p", "a Enter"};
  for (int i = 0; i < 200'000; ++i) {
    text += std::to_string(100'000 + i) + " key " + keys[i % 6] + "\n";
    if (i % 1000 == 999) {
      text += "# game ended at " + std::to_string(100'000 + i) + ": ABC score 0 level 1\n";
    }
  }
  text += "400000 png last.png\n";
  inUse = 0;
  mostInUse = 0;
  counting = true;
  const auto parsed = parseScript(text);
  counting = false;
  ASSERT_TRUE(std::holds_alternative<Script>(parsed));
  EXPECT_EQ(std::get<Script>(parsed).events.size(), 200'001u);
  // The events' own room was counted, so the count is the reader's.
  EXPECT_GE(mostInUse, 200'001u * sizeof(ScriptEvent));
  EXPECT_LE(mostInUse, 4 * text.size()) << mostInUse << " bytes for " << text.size();
}

}  // namespace
}  // namespace vorlix
