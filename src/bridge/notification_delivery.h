// The one road of every notification: permission, rate limit, then a short-lived thread
// that posts it to the system under the application's identity.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/app.h"

namespace quadrivia {

// What one posting thread owns.
struct NotificationJob {
  std::string title;
  std::string body;
  std::string identifier;  // the bundle identifier
};

// The one post that may wait for the notification service at a time. A service that
// takes the name and never answers would otherwise hold a thread per notification.
class NotificationPostSlot {
 public:
  NotificationPostSlot() = default;
  NotificationPostSlot(const NotificationPostSlot&) = delete;
  NotificationPostSlot& operator=(const NotificationPostSlot&) = delete;

  // Takes the slot when it is free; false while a post is in flight.
  bool try_take();
  void release();
  // Blocks until no post is in flight (tests start each case from a quiet facility).
  void wait_until_free();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool taken_ = false;
};

NotificationPostSlot& notification_post_slot();

// Shows the notification, asks the user first, or drops it, by the current permission.
void dispatch_notification(const App& app, std::string title, std::string body);

// Posts on a thread of its own unless a notification went out less than a second ago
// or the last post still waits for the service; a notification that cannot be posted is
// dropped with the failure line, never queued.
void show_notification(const App& app, std::string title, std::string body);

void notification_thread(NotificationJob job);

}  // namespace quadrivia
