#pragma once

// The key presses of one moment, as scripts, replays and timelines hold them by the million: a
// few keys (nearly always one) in place, in 16 bytes, and only a long run of them (a line of
// text) in a block of its own.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/keyboard.h"

namespace vorlix {

class KeyList {
 public:
  using value_type = Key;
  using const_iterator = const Key*;
  using iterator = const Key*;

  KeyList() = default;
  KeyList(std::initializer_list<Key> keys) { assign(keys.begin(), keys.size()); }
  // From and to a vector, as the keys of a moment were held before.
  KeyList(const std::vector<Key>& keys) { assign(keys.data(), keys.size()); }
  KeyList(const KeyList& other) { assign(other.data(), other.size()); }
  KeyList(KeyList&& other) noexcept : size_(other.size_), place_(other.place_) { other.size_ = 0; }
  KeyList& operator=(const KeyList& other) {
    if (this != &other) {
      KeyList copy(other);
      swap(copy);
    }
    return *this;
  }
  KeyList& operator=(KeyList&& other) noexcept {
    KeyList taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~KeyList() { release(); }

  void push_back(Key key) {  // NOLINT(readability-identifier-naming): as a container's
    if (size_ < kInPlace) {
      place_[size_++] = key;
      return;
    }
    if (size_ == kInPlace || size_ == capacityFor(size_)) {
      const std::uint32_t n = size_;
      Key* grown = new Key[capacityFor(n + 1)];
      std::copy(data(), data() + n, grown);
      release();
      setBlock(grown);
      size_ = n;
    }
    block()[size_++] = key;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Key* data() const { return size_ <= kInPlace ? place_.data() : block(); }
  const Key* begin() const { return data(); }
  const Key* end() const { return data() + size_; }
  const Key& operator[](std::size_t i) const { return data()[i]; }

  operator std::vector<Key>() const { return {begin(), end()}; }

  friend bool operator==(const KeyList& a, const KeyList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const KeyList& a, const std::vector<Key>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr std::uint32_t kInPlace = 6;

  // A block holds room for a power of two keys, 8 at the least: its size says its room.
  static std::uint32_t capacityFor(std::uint32_t n) {
    std::uint32_t room = 8;
    while (room < n) {
      room *= 2;
    }
    return room;
  }

  void assign(const Key* keys, std::size_t n) {
    if (n <= kInPlace) {
      std::copy(keys, keys + n, place_.begin());
    } else {
      Key* block = new Key[capacityFor(static_cast<std::uint32_t>(n))];
      std::copy(keys, keys + n, block);
      setBlock(block);
    }
    size_ = static_cast<std::uint32_t>(n);
  }

  // Where the keys are when not in place: the block's address, kept in the place's bytes.
  Key* block() const {
    std::uintptr_t address = 0;
    std::memcpy(&address, static_cast<const void*>(place_.data()), sizeof address);
    return reinterpret_cast<Key*>(address);  // NOLINT(performance-no-int-to-ptr)
  }
  void setBlock(const Key* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::memcpy(static_cast<void*>(place_.data()), &address, sizeof address);
  }
  void release() {
    if (size_ > kInPlace) {
      delete[] block();
    }
    size_ = 0;
  }
  void swap(KeyList& other) noexcept {
    std::swap(size_, other.size_);
    std::swap(place_, other.place_);
  }

  std::uint32_t size_ = 0;
  std::array<Key, kInPlace> place_{};
};

static_assert(sizeof(KeyList) == 16);

}  // namespace vorlix
