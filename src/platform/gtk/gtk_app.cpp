/*
 * Keeps a registry of window handles, keyed by label and guarded by one mutex, and delivers the
 * application's run events. Each lookup copies entries out under the lock and then releases it, so
 * callers such as window_of_view work on a snapshot while windows come and go. Monitor queries and
 * dialogs run on the GTK thread, and the download folder is resolved afresh on each call.
 */
#include "platform/gtk/gtk_app.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/gtk/downloads.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/window_factory.h"

namespace quadrivia {

GtkApp::GtkApp(AppConfig config, AppHooks hooks, GObjectPtr<WebKitWebContext> web_context)
    : config_(std::move(config)), hooks_(std::move(hooks)), web_context_(std::move(web_context)) {}

std::map<std::string, Window> GtkApp::all_windows() {
  std::lock_guard lock(registry_mutex_);
  return {registry_.begin(), registry_.end()};
}

std::optional<Window> GtkApp::find_window(std::string_view label) {
  std::lock_guard lock(registry_mutex_);
  // The std::less<> comparator lets the string_view label be found without building a std::string.
  auto found = registry_.find(label);
  if (found == registry_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::shared_ptr<GtkWindowHandle>> GtkApp::windows() {
  std::lock_guard lock(registry_mutex_);
  std::vector<std::shared_ptr<GtkWindowHandle>> snapshot;
  for (const auto& entry : registry_) snapshot.push_back(entry.second);
  return snapshot;
}

std::shared_ptr<GtkWindowHandle> GtkApp::window_of_view(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  // Scans a snapshot, so no lock is held while views are compared; a null or unknown view gives
  // nullptr.
  for (auto& window : windows()) {
    if (window->web_view() == view) return window;
  }
  return nullptr;
}

bool GtkApp::register_window(const std::shared_ptr<GtkWindowHandle>& window) {
  std::lock_guard lock(registry_mutex_);
  // emplace keeps an existing entry, so a label already taken returns false and the new handle is
  // not stored.
  return registry_.emplace(window->label(), window).second;
}

void GtkApp::forget_window(const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  registry_.erase(label);
}

void GtkApp::exit_if_no_window() {
  {
    std::lock_guard lock(registry_mutex_);
    if (!registry_.empty()) return;
  }
  deliver_run_event(RunEvent::ExitRequested);
  gtk_main_quit();
}

void GtkApp::deliver_run_event(RunEvent event) {
  // Without a handler the event is dropped; shared_from_this requires the app to be owned by a
  // shared_ptr.
  if (run_handler_) run_handler_(shared_from_this(), event);
}

Result<std::filesystem::path> GtkApp::app_data_dir() {
  // GLib reads $XDG_DATA_HOME and falls back to ~/.local/share.
  return std::filesystem::path(g_get_user_data_dir()) / config_.bundle_identifier;
}

Result<std::filesystem::path> GtkApp::download_dir() { return resolve_download_dir(); }

Result<std::vector<Monitor>> GtkApp::available_monitors() {
  return query_on_gtk_thread<std::vector<Monitor>>([]() -> Result<std::vector<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return Error{"no display"};
    std::vector<Monitor> monitors;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{};
      gdk_monitor_get_geometry(monitor, &area);
      const int scale = gdk_monitor_get_scale_factor(monitor);
      // Logical geometry times the integer scale gives physical pixels: a 1920x1080 area at scale
      // 2 reports 3840x2160.
      monitors.push_back(Monitor{.size = {static_cast<std::uint32_t>(area.width * scale),
                                          static_cast<std::uint32_t>(area.height * scale)},
                                 .position = {area.x * scale, area.y * scale},
                                 .scale_factor = static_cast<double>(scale)});
    }
    return monitors;
  });
}

void GtkApp::show_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) {
  // Once the loop has ended no dialog can be shown or answered; the request is dropped.
  (void)run_on_gtk_thread([dialog = std::move(dialog), on_answer = std::move(on_answer)]() mutable {
    show_message_dialog(dialog, std::move(on_answer));
  });
}

Status GtkApp::post_to_event_loop(std::function<void()> task) {
  return run_on_gtk_thread(std::move(task));
}

Result<Window> GtkApp::build_window(WindowBuilder builder) {
  return build_gtk_window(*this, std::move(builder));
}

void GtkApp::terminate() {
  // The loop is marked ended first, so later posts and dialogs are refused while the final Exit
  // event goes out.
  mark_loop_ended();
  deliver_run_event(RunEvent::Exit);
  exit_process(0);
}

}  // namespace quadrivia
