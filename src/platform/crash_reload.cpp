#include "platform/crash_reload.h"

namespace quadrivia {

bool CrashReload::reload_after_crash(Instant now) {
  if (reloading_) return false;
  if (recovered_at_) {
    // A clock that went backwards counts as no time passed.
    const std::optional<Duration> quiet = elapsed_between(*recovered_at_, now);
    if (!quiet || *quiet < CRASH_QUIET_TIME) return false;
  }
  reloading_ = true;
  recovered_at_.reset();
  return true;
}

void CrashReload::page_loaded(Instant now) {
  if (!reloading_) return;
  reloading_ = false;
  recovered_at_ = now;
}

}  // namespace quadrivia
