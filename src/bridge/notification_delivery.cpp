#include "bridge/notification_delivery.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/notification_permission.h"
#include "bridge/permission_prompt.h"
#include "bridge/rate_limiter.h"
#include "platform/notifications.h"
#include "platform/os.h"
#include "startup/product.h"

namespace quadrivia {

namespace {

// The facility's error text for a notification dropped while the last post waits.
constexpr std::string_view POST_IN_FLIGHT =
    "the notification service has not answered the previous notification yet";

// One failure line for every way a post can fail.
void report_post_failure(std::string_view why) {
  eprint_line("[guscio] non riesco a mostrare la notifica: " + std::string(why));
}

}  // namespace

bool NotificationPostSlot::try_take() {
  std::lock_guard lock(mutex_);
  if (taken_) return false;
  taken_ = true;
  return true;
}

void NotificationPostSlot::release() {
  {
    std::lock_guard lock(mutex_);
    taken_ = false;
  }
  freed_.notify_all();
}

void NotificationPostSlot::wait_until_free() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return !taken_; });
}

NotificationPostSlot& notification_post_slot() {
  // Never destroyed: a detached posting thread may still release it while the process exits.
  static auto* const slot = new NotificationPostSlot;
  return *slot;
}

void dispatch_notification(const App& app, std::string title, std::string body) {
  switch (current_permission(app)) {
    case NotificationPermission::Granted:
      show_notification(app, std::move(title), std::move(body));
      return;
    case NotificationPermission::Default:
      ask_permission_once(app, NotificationText{std::move(title), std::move(body)});
      return;
    case NotificationPermission::Denied:
    case NotificationPermission::NotLoaded:
      return;
  }
}

void show_notification(const App& app, std::string title, std::string body) {
  if (!rate_limit_allows(notification_limiter(), NOTIFICATION_INTERVAL, monotonic_now())) {
    eprint_line("[guscio] notifica ignorata: troppo ravvicinata");
    return;
  }
  if (!notification_post_slot().try_take()) {
    report_post_failure(POST_IN_FLIGHT);
    return;
  }
  NotificationJob job{std::move(title), std::move(body), app->config().bundle_identifier};
  spawn_detached([job = std::move(job)]() mutable {
    notification_thread(std::move(job));
    notification_post_slot().release();
  });
}

void notification_thread(NotificationJob job) {
  NotificationDescription description{std::move(job.title), std::move(job.body),
                                      std::string(PRODUCT_NAME)};
  // Only the first call of the process takes effect; the later ones fail by design.
  (void)set_notification_identity(job.identifier);
  Status posted = post_system_notification(description);
  if (!posted) report_post_failure(posted.error().text);
}

}  // namespace quadrivia
