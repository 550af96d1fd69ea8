#include "bridge/notification_permission.h"

#include <string>
#include <vector>

#include "bridge/code_points.h"
#include "bridge/scripts/page_scripts.h"
#include "build_settings.h"
#include "platform/os.h"
#include "platform/url.h"

namespace quadrivia {

namespace {

constexpr std::string_view CONSENT_CONTENT = "si\n";

void remember_consent(const App& app) {
  const std::optional<std::filesystem::path> path = permission_file_path(app);
  if (!path) return;
  // The file is replaced atomically, so a failed write leaves the old one whole.
  Status written = write_file_making_folder(*path, CONSENT_CONTENT);
  if (!written) {
    eprint_line("[guscio] non riesco a ricordare il permesso delle notifiche: " +
                written.error().text);
  }
}

// The notification replacement that each window's next documents start with carries the
// new word too. Windows that pages open share their opener's scripts, so this is what
// gives a window opened after the change the current word from its first document on.
void renew_notification_scripts(const App& app, NotificationPermission p) {
  // The suite's address is fixed at build time: windows are built with the same origin.
  Result<Url> base = parse_url(QUADRIVIA_SUITE_URL);
  if (!base) return;
  const std::string origin = origin_text(url_origin(*base));
  const std::string renewed = notification_polyfill_script(origin, permission_word(p));
  // The scripts a window may still hold: those of the other two words, the same for all.
  std::vector<std::string> stale;
  for (NotificationPermission before : {NotificationPermission::Default,
                                        NotificationPermission::Granted,
                                        NotificationPermission::Denied}) {
    if (permission_word(before) == permission_word(p)) continue;
    stale.push_back(notification_polyfill_script(origin, permission_word(before)));
  }
  for (const auto& [label, window] : app->all_windows()) {
    for (const std::string& current : stale) (void)window->replace_init_script(current, renewed);
  }
}

void announce_permission(const App& app, NotificationPermission p) {
  renew_notification_scripts(app, p);
  const std::string script = permission_script(p);
  // A window that is closing cannot take the script, and has no page left to tell.
  for (const auto& [label, window] : app->all_windows()) (void)window->eval_script(script);
}

}  // namespace

std::string_view permission_word(NotificationPermission p) {
  switch (p) {
    case NotificationPermission::Granted:
      return "granted";
    case NotificationPermission::Denied:
      return "denied";
    case NotificationPermission::Default:
    case NotificationPermission::NotLoaded:
      break;
  }
  return "default";
}

std::string permission_script(NotificationPermission p) {
  return "window.__quadriviaGuscioPermesso&&window.__quadriviaGuscioPermesso('" +
         std::string(permission_word(p)) + "')";
}

NotificationPermission PermissionState::get_or_load(
    const std::function<NotificationPermission()>& load) {
  std::lock_guard lock(mutex_);
  if (value_ == NotificationPermission::NotLoaded) value_ = load();
  return value_;
}

void PermissionState::store(NotificationPermission p) {
  std::lock_guard lock(mutex_);
  value_ = p;
}

PermissionState& permission_state() {
  static PermissionState state;
  return state;
}

std::optional<std::filesystem::path> permission_file_path(const App& app) {
  Result<std::filesystem::path> folder = app->app_data_dir();
  if (!folder) return std::nullopt;
  return *folder / PERMISSION_FILE_NAME;
}

NotificationPermission load_permission(const App& app) {
  const std::optional<std::filesystem::path> path = permission_file_path(app);
  if (!path) return NotificationPermission::Default;
  Result<std::string> text = read_text_file(*path);
  if (!text) return NotificationPermission::Default;
  const std::u32string decoded = decode_utf8(*text);
  return trim_white_space(decoded) == U"si" ? NotificationPermission::Granted
                                            : NotificationPermission::Default;
}

NotificationPermission current_permission(const App& app) {
  return permission_state().get_or_load([&] { return load_permission(app); });
}

void set_permission(const App& app, NotificationPermission p) {
  permission_state().store(p);
  if (p == NotificationPermission::Granted) remember_consent(app);
  announce_permission(app, p);
}

}  // namespace quadrivia
