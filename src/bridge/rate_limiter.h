// Floors on how often a page can set off something that reaches the desktop: one print
// panel, one outside address and one notification per interval, across all windows.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/os.h"

namespace quadrivia {

// The last accepted instant, behind a lock of its own.
class RateLimiter {
 public:
  RateLimiter() = default;
  RateLimiter(const RateLimiter&) = delete;
  RateLimiter& operator=(const RateLimiter&) = delete;

 private:
  friend bool rate_limit_allows(RateLimiter& limiter, Duration interval, Instant now);
  friend void reset_bridge_state_for_tests();
  std::mutex mutex_;
  std::optional<Instant> last_accepted_;
};

// Yes when nothing was accepted yet or at least interval has passed since the last
// accepted instant; then now becomes that instant. A refusal leaves it as it was, so the
// interval always runs from the last accepted request. A clock that went backwards counts
// as no time passed. now is read by the caller just before the call.
bool rate_limit_allows(RateLimiter& limiter, Duration interval, Instant now);

inline constexpr Duration PRINT_INTERVAL = std::chrono::milliseconds(1500);
inline constexpr Duration OPEN_INTERVAL = std::chrono::milliseconds(1500);
inline constexpr Duration NOTIFICATION_INTERVAL = std::chrono::seconds(1);

// The process-wide limiters, shared by all windows.
RateLimiter& print_limiter();
RateLimiter& open_limiter();
RateLimiter& notification_limiter();

}  // namespace quadrivia
