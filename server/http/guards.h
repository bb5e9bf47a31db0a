#pragma once

// What keeps one client, or many, from taking the server for themselves: a limit on the runs
// each address may send in a minute, and a bounded queue of replays waiting to be played.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorlix {

// The address a limit counts for: an IPv4 address whole, an IPv6 address by its /64 (which one
// subscriber is given whole).
std::string limitedAddress(std::string_view address);

// At most `perMinute` submissions a minute from one address, with a burst of as many: a bucket
// of that many, refilled evenly over the minute.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  // Zero when `address` may send now (and it is counted), else the seconds to wait.
  int take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  void forgetFull(Clock::time_point now);

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// At most `players` replays played at once and `waiting` more waiting for their turn; beyond
// that a replay is turned away.
class PlayGate {
 public:
  PlayGate(int players, int waiting) : players_(players), waiting_(waiting) {}

  // A turn, held while it lives; `granted()` false when the queue was full.
  class Turn {
   public:
    explicit Turn(PlayGate& gate);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    bool granted() const { return granted_; }

   private:
    PlayGate& gate_;
    bool granted_ = false;
  };

 private:
  int players_;
  int waiting_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int playing_ = 0;
  int queued_ = 0;
};

}  // namespace vorlix
