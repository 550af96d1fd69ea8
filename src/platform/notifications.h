// System notifications (the freedesktop Notifications service over D-Bus on this platform).
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace quadrivia {

struct NotificationDescription {
  std::string title;
  std::string body;
  std::string app_name;
};

// Sets the identity (the desktop-entry the notifications are listed under). Only the
// first call of a process takes effect; every later call reports an error.
Status set_notification_identity(std::string_view identifier);

// Posts one notification at once. May block until the notification service has taken it.
Status post_system_notification(const NotificationDescription& description);

}  // namespace quadrivia
