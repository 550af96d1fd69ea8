// Whether notifications may reach the system. Only consent is remembered between runs,
// in "notifiche.txt" in the application data directory; a refusal lasts for the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"

namespace quadrivia {

enum class NotificationPermission : std::uint8_t {
  Default = 0,
  Granted = 1,
  Denied = 2,
  NotLoaded = 255,  // before the first read; never returned
};

inline constexpr std::string_view PERMISSION_FILE_NAME = "notifiche.txt";

// The word pages see: "default", "granted" or "denied".
std::string_view permission_word(NotificationPermission p);

// Hands the word to the page's notification replacement; does nothing in other pages.
std::string permission_script(NotificationPermission p);

// The process-wide value behind its own lock.
class PermissionState {
 public:
  PermissionState() = default;
  PermissionState(const PermissionState&) = delete;
  PermissionState& operator=(const PermissionState&) = delete;

  // The stored value; on first use it is loaded with load while the lock is held, so two
  // first readers cannot both read the file. A failed load is not retried.
  NotificationPermission get_or_load(const std::function<NotificationPermission()>& load);
  void store(NotificationPermission p);

 private:
  friend void reset_bridge_state_for_tests();
  std::mutex mutex_;
  NotificationPermission value_ = NotificationPermission::NotLoaded;
};

PermissionState& permission_state();

// The path of "notifiche.txt", or none when the data directory cannot be resolved.
std::optional<std::filesystem::path> permission_file_path(const App& app);

// Reads the file: Granted when its text, trimmed of white space, is exactly "si".
NotificationPermission load_permission(const App& app);

// Default, Granted or Denied; loads from the file on first use in the process.
NotificationPermission current_permission(const App& app);

// Stores p, remembers consent on disk, and announces p to every open window, also when
// nothing changed, so pages waiting on a permission request settle.
void set_permission(const App& app, NotificationPermission p);

}  // namespace quadrivia
