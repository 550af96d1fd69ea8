/*
 * Tests rate_limit_allows, which decides for a given instant whether a RateLimiter lets a request
 * through for an interval. A request passes when the interval has fully elapsed since the last
 * allowed one, and a fresh limiter allows its first request. Only allowed requests move the stamp;
 * refused ones, and instants earlier than the stamp, leave it. Each instant is an offset from one
 * monotonic start, so the times are exact.
 */
#include "bridge/rate_limiter.h"

#include <gtest/gtest.h>

#include <vector>

namespace quadrivia {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

struct Step {
  Duration at;
  bool allowed;
};

// Runs all steps on one fresh limiter in order, so each answer depends on the steps allowed before
// it.
void expect_sequence(Duration interval, const std::vector<Step>& steps) {
  RateLimiter limiter;
  const Instant start = monotonic_now();
  for (const Step& step : steps) {
    EXPECT_EQ(rate_limit_allows(limiter, interval, start + step.at), step.allowed)
        << "at " << step.at.count() << " ns";
  }
}

TEST(RateLimiter, PrintIntervalSequence) {
  // Here the interval is 1.5 s: one nanosecond short is refused and exactly 1.5 s passes. 2.9 s is
  // then refused because the wait now runs from 1.5 s to 3.0 s.
  expect_sequence(PRINT_INTERVAL, {
                                      {seconds(0), true},
                                      {seconds(1), false},
                                      {nanoseconds(1'499'999'999), false},
                                      {milliseconds(1500), true},
                                      {milliseconds(2900), false},  // the stamp moved to 1.5 s
                                      {milliseconds(3000), true},
                                  });
}

TEST(RateLimiter, NotificationIntervalIsExactToTheNanosecond) {
  // One nanosecond short of 1 s is refused and exactly 1 s passes.
  expect_sequence(NOTIFICATION_INTERVAL, {
                                             {seconds(0), true},
                                             {nanoseconds(999'999'999), false},
                                             {seconds(1), true},
                                         });
  expect_sequence(NOTIFICATION_INTERVAL, {
                                             {seconds(0), true},
                                             {milliseconds(400), false},
                                             {milliseconds(1100), true},  // the refusal kept 0 s
                                         });
}

TEST(RateLimiter, RefusedRequestsDoNotExtendTheWait) {
  RateLimiter limiter;
  const Instant start = monotonic_now();
  std::vector<int> allowed_at;
  for (int tenth = 0; tenth <= 60; ++tenth) {
    // Requests every 100 ms for six seconds. With a 1.5 s interval only every fifteenth passes, at
    // 0, 1.5, 3.0, 4.5 and 6.0 s, which holds only if refusals do not restart the wait.
    if (rate_limit_allows(limiter, OPEN_INTERVAL, start + milliseconds(100 * tenth))) {
      allowed_at.push_back(tenth);
    }
  }
  EXPECT_EQ(allowed_at, (std::vector<int>{0, 15, 30, 45, 60}));
}

TEST(RateLimiter, ClockGoingBackwardsIsRefusedAndKeepsTheStamp) {
  RateLimiter limiter;
  const Instant start = monotonic_now();
  // The first request at 10 s sets the stamp. The earlier instant is refused without moving it, so
  // 11 s is still too soon and 11.5 s, 1.5 s after the stamp, passes.
  ASSERT_TRUE(rate_limit_allows(limiter, PRINT_INTERVAL, start + seconds(10)));
  EXPECT_FALSE(rate_limit_allows(limiter, PRINT_INTERVAL, start));
  EXPECT_FALSE(rate_limit_allows(limiter, PRINT_INTERVAL, start + seconds(11)));
  EXPECT_TRUE(rate_limit_allows(limiter, PRINT_INTERVAL, start + milliseconds(11500)));
}

}  // namespace
}  // namespace quadrivia
