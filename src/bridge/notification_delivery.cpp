#include "bridge/notification_delivery.h"

#include <optional>
#include <utility>

#include "bridge/notification_permission.h"
#include "bridge/permission_prompt.h"
#include "bridge/rate_limiter.h"
#include "platform/notifications.h"
#include "platform/os.h"
#include "startup/product.h"

namespace quadrivia {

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
  NotificationJob job{std::move(title), std::move(body), app->config().bundle_identifier};
  spawn_detached([job = std::move(job)]() mutable { notification_thread(std::move(job)); });
}

void notification_thread(NotificationJob job) {
  NotificationDescription description{std::move(job.title), std::move(job.body),
                                      std::string(PRODUCT_NAME)};
  // Only the first call of the process takes effect; the later ones fail by design.
  (void)set_notification_identity(job.identifier);
  Status posted = post_system_notification(description);
  if (!posted) eprint_line("[guscio] non riesco a mostrare la notifica: " + posted.error().text);
}

}  // namespace quadrivia
