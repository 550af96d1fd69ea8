// System notifications through libnotify (freedesktop Notifications over D-Bus).
#include "platform/notifications.h"

#include <glib.h>
#include <libnotify/notify.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace quadrivia {
namespace {

// The identity has a lock of its own so that setting it never waits behind a post
// that is blocked on the notification service.
std::mutex identity_lock;
std::optional<std::string> notification_identity;

std::optional<std::string> current_identity() {
  std::lock_guard<std::mutex> guard(identity_lock);
  return notification_identity;
}

// libnotify keeps process-wide state (its D-Bus proxy, the list of live notifications)
// without locks, so every call into it happens under this one lock.
std::mutex libnotify_lock;

// libnotify's proxy delivers the service's signals through the thread-default context
// of the thread that first reaches the service. Giving it this private context keeps
// those callbacks off the GTK main loop, where they would race with the posting threads
// and where a new owner of the service's name makes libnotify query the service and
// wait. The holder of libnotify_lock dispatches whatever has queued up. The context
// lives as long as the process: detached posting threads may still use it at exit.
GMainContext* libnotify_context() {
  static GMainContext* const context = g_main_context_new();
  return context;
}

void dispatch_pending(GMainContext* context) {
  while (g_main_context_iteration(context, FALSE)) {
  }
}

// Makes the context the calling thread's default for the guard's lifetime.
class ThreadDefaultContext {
 public:
  explicit ThreadDefaultContext(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
  }
  ~ThreadDefaultContext() { g_main_context_pop_thread_default(context_); }
  ThreadDefaultContext(const ThreadDefaultContext&) = delete;
  ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

 private:
  GMainContext* context_;
};

Status show_locked(const NotificationDescription& description,
                   const std::optional<std::string>& identity) {
  if (!notify_is_initted() && !notify_init(description.app_name.c_str())) {
    return Error{"libnotify could not be initialised"};
  }
  notify_set_app_name(description.app_name.c_str());

  auto notification = GObjectPtr<NotifyNotification>::adopt(
      notify_notification_new(description.title.c_str(), description.body.c_str(), nullptr));
  if (identity) {
    notify_notification_set_hint_string(notification.get(), "desktop-entry", identity->c_str());
  }

  GErrorPtr error;
  if (!notify_notification_show(notification.get(), GErrorOut(error))) {
    return Error{error ? std::string(error->message) : std::string("notification not shown")};
  }
  return ok_status();
}

}  // namespace

Status set_notification_identity(std::string_view identifier) {
  std::lock_guard<std::mutex> guard(identity_lock);
  if (notification_identity) {
    return Error{"the notification identity is already set to " + *notification_identity};
  }
  notification_identity.emplace(identifier);
  return ok_status();
}

Status post_system_notification(const NotificationDescription& description) {
  const std::optional<std::string> identity = current_identity();

  std::lock_guard<std::mutex> guard(libnotify_lock);
  GMainContext* context = libnotify_context();
  ThreadDefaultContext scope(context);
  // Signals queued since the last post carry name-owner changes that the proxy needs
  // before it calls the service again.
  dispatch_pending(context);
  return show_locked(description, identity);
}

}  // namespace quadrivia
