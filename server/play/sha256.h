#pragma once

// SHA-256, for the names the server gives the games it records: a game is known by the digest
// of its run's start and of every key that came before its end, so nobody can make another
// game pass for it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlix {

class Sha256 {
 public:
  Sha256();
  void add(std::string_view bytes);
  // The digest of everything added so far, in lower-case hexadecimal; more may be added after.
  std::string hex() const;

 private:
  void block(const std::uint8_t* p);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

}  // namespace vorlix
