/*
 * Empties each piece of process-wide bridge state in turn, each under that object's own lock, so a
 * test case starts as a fresh process would.
 */
#include "bridge/bridge_state_reset.h"

#include "bridge/download_reservations.h"
#include "bridge/notification_delivery.h"
#include "bridge/notification_permission.h"
#include "bridge/page_history.h"
#include "bridge/permission_prompt.h"
#include "bridge/rate_limiter.h"

namespace quadrivia {

void reset_bridge_state_for_tests() {
  // A post of the case before may still be finishing on its thread.
  notification_post_slot().wait_until_free();
  for (RateLimiter* limiter : {&print_limiter(), &open_limiter(), &notification_limiter()}) {
    std::lock_guard lock(limiter->mutex_);
    limiter->last_accepted_.reset();
  }
  {
    PermissionState& state = permission_state();
    std::lock_guard lock(state.mutex_);
    // NotLoaded makes the next current_permission call read the permission file again, as on first
    // use.
    state.value_ = NotificationPermission::NotLoaded;
  }
  prompt_pending().store(false);
  {
    PageMap& map = page_map();
    std::lock_guard lock(map.mutex_);
    // Each window's previous page goes along with its label.
    map.entries_.clear();
  }
  {
    DownloadReservations& reservations = download_reservations();
    std::lock_guard lock(reservations.mutex_);
    reservations.reserved_.clear();
  }
}

}  // namespace quadrivia
