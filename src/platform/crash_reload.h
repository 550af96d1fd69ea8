// Whether a page whose web process ended is loaded once more or left as it is.
//
// A page that brings its process down again and again (a memory kill some time after
// every load, a script that fails the same way) would otherwise be reloaded for ever,
// whatever address it shows by then. So one reload is made, and no other until that
// reload has finished loading and the page has then run quietly for a while; a window
// that loses its process now and then still comes back each time.
#pragma once

#include <chrono>
#include <optional>

#include "platform/os.h"

namespace quadrivia {

inline constexpr Duration CRASH_QUIET_TIME = std::chrono::minutes(5);

// One window's record; fed in the order the engine reports, with the monotonic clock.
class CrashReload {
 public:
  // The web process under the page ended at now: yes when the page is to be reloaded.
  bool reload_after_crash(Instant now);
  // A page finished loading in the window at now.
  void page_loaded(Instant now);

 private:
  // A reload was made and has not finished loading yet.
  bool reloading_ = false;
  // When the last reload finished loading.
  std::optional<Instant> recovered_at_;
};

}  // namespace quadrivia
