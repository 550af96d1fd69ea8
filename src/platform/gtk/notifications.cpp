// System notifications: the freedesktop Notifications service on the session bus.
//
// The calls go out through GDBus directly rather than through libnotify, whose calls wait
// for the service's reply for D-Bus's default 25 s and cannot be given a shorter limit: a
// service that owns the name but never answers would hold each posting thread that long.
#include "platform/notifications.h"

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "platform/os.h"

namespace quadrivia {
namespace {

constexpr const char* SERVICE_NAME = "org.freedesktop.Notifications";
constexpr const char* SERVICE_PATH = "/org/freedesktop/Notifications";
constexpr const char* SERVICE_INTERFACE = "org.freedesktop.Notifications";

// A service that has not answered a post by then is taken to be stuck; the post fails.
// The limit is the post's, shared by every call it makes, not one per call.
constexpr std::chrono::milliseconds POST_TIMEOUT{5000};

// GLib's message catalogue, and its message for a D-Bus call that timed out.
constexpr const char* GLIB_TEXT_DOMAIN = "glib20";
constexpr const char* CALL_TIMED_OUT = "Timeout was reached";

// The expiry that leaves the display time to the service.
constexpr gint32 EXPIRES_DEFAULT = -1;

// A failed call's own message, or what failed when it gave none.
Error call_failure(const GErrorPtr& error, const char* otherwise) {
  return Error{error ? std::string(error->message) : std::string(otherwise)};
}

// What the post's limit leaves for its next call, in whole milliseconds; none once less
// than one is left (GDBus would still send a call given 0, and reads -1 as its own 25 s).
std::optional<int> remaining_ms(Instant deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonic_now());
  if (left.count() < 1) return std::nullopt;
  return static_cast<int>(left.count());
}

// One call to the service within what is left of the post's limit; on failure the reply is
// empty and error says why. Once the limit has passed the call is not made: it fails at
// once with the error GDBus gives a call that timed out, in GLib's own words and language,
// so that both failures read alike.
GVariantPtr call_service(GDBusConnection* bus, const char* method, GVariant* arguments,
                         const GVariantType* reply_type, Instant deadline, GErrorPtr& error) {
  // Owned here, so that a call not made does not leak floating arguments.
  GVariantPtr held(arguments != nullptr ? g_variant_ref_sink(arguments) : nullptr);
  const std::optional<int> timeout_ms = remaining_ms(deadline);
  if (!timeout_ms) {
    error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT,
                                    g_dgettext(GLIB_TEXT_DOMAIN, CALL_TIMED_OUT)));
    return nullptr;
  }
  return GVariantPtr(g_dbus_connection_call_sync(
      bus, SERVICE_NAME, SERVICE_PATH, SERVICE_INTERFACE, method, held.get(), reply_type,
      G_DBUS_CALL_FLAGS_NONE, *timeout_ms, nullptr, GErrorOut(error)));
}

// The identity has a lock of its own so that setting it never waits behind a post
// that is blocked on the notification service.
std::mutex identity_lock;
std::optional<std::string> notification_identity;

std::optional<std::string> current_identity() {
  std::lock_guard<std::mutex> guard(identity_lock);
  return notification_identity;
}

// Whether the service reads the body as markup, asked once per run: known once the
// service has answered, asked again by the next post until then.
std::mutex capabilities_lock;
std::optional<bool> body_is_markup;

Result<bool> service_reads_body_markup(GDBusConnection* bus, Instant deadline) {
  std::lock_guard<std::mutex> guard(capabilities_lock);
  if (body_is_markup) return *body_is_markup;

  GErrorPtr error;
  GVariantPtr reply =
      call_service(bus, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), deadline, error);
  if (!reply) {
    // A service without the method lists nothing, markup included.
    if (error && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      body_is_markup = false;
      return false;
    }
    return call_failure(error, "no capabilities");
  }
  GVariantPtr capabilities(g_variant_get_child_value(reply.get(), 0));
  bool markup = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, capabilities.get());
  const char* capability = nullptr;
  while (g_variant_iter_next(&iter, "&s", &capability)) {
    if (g_strcmp0(capability, "body-markup") == 0) markup = true;
  }
  body_is_markup = markup;
  return markup;
}

// The Notify call's arguments: no icon, no actions, the identity as the desktop-entry
// hint, the service's own expiry.
GVariant* notify_arguments(const NotificationDescription& description, const std::string& body,
                           const std::optional<std::string>& identity) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  if (identity) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(identity->c_str()));
  }
  g_variant_builder_add(&hints, "{sv}", "sender-pid",
                        g_variant_new_int64(static_cast<gint64>(::getpid())));
  return g_variant_new("(susssasa{sv}i)", description.app_name.c_str(), guint32{0}, "",
                       description.title.c_str(), body.c_str(), &actions, &hints, EXPIRES_DEFAULT);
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
  const Instant deadline = monotonic_now() + POST_TIMEOUT;
  const std::optional<std::string> identity = current_identity();

  GErrorPtr error;
  auto bus = GObjectPtr<GDBusConnection>::adopt(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, GErrorOut(error)));
  if (!bus) return call_failure(error, "no session bus");

  Result<bool> markup = service_reads_body_markup(bus.get(), deadline);
  if (!markup) return markup.error();
  // A service that reads markup would show "<b>x</b>" in bold and could drop a body
  // with a lone "&" or "<": escaped, the body shows as it was given.
  std::string body = description.body;
  if (*markup) body = GCharPtr(g_markup_escape_text(body.c_str(), -1)).get();

  GVariantPtr reply =
      call_service(bus.get(), "Notify", notify_arguments(description, body, identity),
                   G_VARIANT_TYPE("(u)"), deadline, error);
  if (!reply) {
    return call_failure(error, "notification not shown");
  }
  return ok_status();
}

}  // namespace quadrivia
