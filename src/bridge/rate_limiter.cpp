/*
 * Keeps one last-accepted instant per kind of desktop action, each in a function-local static.
 * Under that limiter's own lock, it decides whether a new request comes late enough after it.
 */
#include "bridge/rate_limiter.h"

namespace quadrivia {

bool rate_limit_allows(RateLimiter& limiter, Duration interval, Instant now) {
  std::lock_guard lock(limiter.mutex_);
  if (limiter.last_accepted_) {
    const Duration elapsed =
        elapsed_between(*limiter.last_accepted_, now).value_or(Duration::zero());
    if (elapsed < interval) return false;
  }
  limiter.last_accepted_ = now;
  return true;
}

RateLimiter& print_limiter() {
  static RateLimiter limiter;
  return limiter;
}

RateLimiter& open_limiter() {
  static RateLimiter limiter;
  return limiter;
}

RateLimiter& notification_limiter() {
  static RateLimiter limiter;
  return limiter;
}

}  // namespace quadrivia
