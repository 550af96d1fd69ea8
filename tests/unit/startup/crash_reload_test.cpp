/*
 * Tests CrashReload, which answers on each page crash whether the window should be reloaded, using
 * the times at which pages finished loading. After a reload, later crashes are left alone until
 * the reloaded page has finished loading and CRASH_QUIET_TIME has passed since that load. A load
 * reported before any crash does not count. Each history runs on a fresh CrashReload, with
 * instants offset from one monotonic start.
 */
#include "platform/crash_reload.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quadrivia {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A crash with the answer expected, or (no answer) a page that finished loading.
struct Step {
  Duration at;
  // Empty for a finished load; otherwise the answer expected for a crash.
  std::optional<bool> reload;
};

// Shorthands that keep each history on one line.
Step crash(Duration at, bool reload) { return {at, reload}; }
Step loaded(Duration at) { return {at, std::nullopt}; }

struct History {
  const char* what;
  std::vector<Step> steps;
};

TEST(CrashReload, ReloadsOnceThenWaitsForALoadAndAQuietTime) {
  const Duration day = hours(24);
  const History histories[] = {
      {"a load before any crash does not count as a reload that loaded",
       {loaded(seconds(0)), crash(seconds(1), true)}},
      {"a crash before the reload finished loading is left, however late",
       {crash(seconds(0), true), crash(hours(2), false), crash(hours(4), false)}},
      {"a crash soon after the reload loaded is left (a memory kill after each load)",
       {crash(seconds(0), true), loaded(seconds(2)), crash(seconds(42), false)}},
      {"the quiet time runs from the reload's load, to the nanosecond",
       {crash(seconds(0), true), loaded(seconds(2)),
        crash(seconds(2) + CRASH_QUIET_TIME - nanoseconds(1), false),
        crash(seconds(2) + CRASH_QUIET_TIME, true)}},
      {"a window that crashes once a day comes back every time",
       {crash(seconds(0), true), loaded(seconds(1)), crash(day, true), loaded(day + seconds(1)),
        crash(2 * day, true)}},
      {"a page left and then loaded again runs its quiet time from that load",
       {crash(seconds(0), true), crash(seconds(1), false), loaded(minutes(10)),
        crash(minutes(11), false), crash(minutes(10) + CRASH_QUIET_TIME, true)}},
      {"a clock that went backwards counts as no time passed",
       {crash(hours(1), true), loaded(hours(1)), crash(seconds(0), false)}},
  };
  // Each history gets its own CrashReload and start, so none depends on another.
  for (const History& history : histories) {
    SCOPED_TRACE(history.what);
    CrashReload crashes;
    const Instant start = monotonic_now();
    for (const Step& step : history.steps) {
      // A step with no expected answer reports a finished load instead of a crash.
      if (!step.reload) {
        crashes.page_loaded(start + step.at);
        continue;
      }
      // The crash time is printed in whole seconds, so the nanosecond-edge steps print the same
      // time.
      EXPECT_EQ(crashes.reload_after_crash(start + step.at), *step.reload)
          << "crash at " << std::chrono::duration_cast<seconds>(step.at).count() << " s";
    }
  }
}

}  // namespace
}  // namespace quadrivia
