// The one road of every notification: permission, rate limit, then a short-lived thread
// that posts it to the system under the application's identity.
#pragma once

#include <string>

#include "platform/app.h"

namespace quadrivia {

// What one posting thread owns.
struct NotificationJob {
  std::string title;
  std::string body;
  std::string identifier;  // the bundle identifier
};

// Shows the notification, asks the user first, or drops it, by the current permission.
void dispatch_notification(const App& app, std::string title, std::string body);

// Posts on a thread of its own unless a notification went out less than a second ago.
void show_notification(const App& app, std::string title, std::string body);

void notification_thread(NotificationJob job);

}  // namespace quadrivia
