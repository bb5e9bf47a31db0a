/*
 * Reduces a client's address to the text its limit counts under, keeps a token bucket for that
 * text, and lets a bounded number of replays play at once. The buckets share one mutex, and the
 * gate's two counts share another. A Turn's constructor takes a place and its destructor gives it
 * back, so a Turn has to live as long as the play it admits.
 */
#include "http/guards.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlix {

// Text that does not read as IPv6 comes back as it is; 1:2:3:4:5:6:7:8 becomes 1:2:3:4::/64.
std::string limitedAddress(std::string_view address) {
  std::string text(address);
  std::array<unsigned char, 16> v6{};
  if (text.find(':') == std::string::npos || ::inet_pton(AF_INET6, text.c_str(), v6.data()) != 1) {
    return text;
  }
  // An IPv4 address written as IPv6 counts as itself.
  const bool mapped =
      std::all_of(v6.begin(), v6.begin() + 10, [](unsigned char b) { return b == 0; }) &&
      v6[10] == 0xFF && v6[11] == 0xFF;
  if (mapped) {
    char four[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, v6.data() + 12, four, sizeof four);
    return four;
  }
  std::fill(v6.begin() + 8, v6.end(), 0);
  char prefix[INET6_ADDRSTRLEN];
  ::inet_ntop(AF_INET6, v6.data(), prefix, sizeof prefix);
  return std::string(prefix) + "/64";
}

int RateLimiter::take(const std::string& address, Clock::time_point now) {
  const double perSecond = perMinute_ / 60.0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > 100'000) {
    forgetFull(now);
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), now});
  Bucket& b = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min<double>(perMinute_, b.tokens + seconds * perSecond);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // At 30 a minute half a token comes back each second, so an empty bucket answers 2.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond)));
}

void RateLimiter::forgetFull(Clock::time_point now) {
  // A bucket that has filled up again is the same as none.
  std::erase_if(buckets_, [&](const auto& entry) {
    return now - entry.second.at >= std::chrono::minutes(1);
  });
}

PlayGate::Turn::Turn(PlayGate& gate) : gate_(gate) {
  std::unique_lock lock(gate.mutex_);
  if (gate.playing_ < gate.players_) {
    ++gate.playing_;
    granted_ = true;
    return;
  }
  if (gate.queued_ >= gate.waiting_) {
    return;
  }
  ++gate.queued_;
  // Waiting lets go of the mutex, without which no ending Turn could lower playing_.
  gate.freed_.wait(lock, [&] { return gate.playing_ < gate.players_; });
  --gate.queued_;
  ++gate.playing_;
  granted_ = true;
}

PlayGate::Turn::~Turn() {
  if (!granted_) {
    return;
  }
  std::lock_guard lock(gate_.mutex_);
  --gate_.playing_;
  gate_.freed_.notify_one();
}

}  // namespace vorlix
