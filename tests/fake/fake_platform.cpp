/*
 * Implements the recording fakes. Most FakeWindow and FakeApp methods lock the object's mutex,
 * then return the answer a test set in a public field, return an injected error, or record the
 * request, and some also wake waiters on a condition variable. Windows and apps made here are
 * listed weakly in a process-wide list, which drop_pending_callbacks walks after each test to
 * break the reference cycles that kept callbacks create. The platform's free functions for
 * notifications, building and running the app are replaced by versions that record into the shared
 * NotificationLog or build a FakeApp.
 */
#include "fake/fake_platform.h"

#include <cstdlib>
#include <utility>

namespace quadrivia::fake {

// ---- FakeWindow ------------------------------------------------------------

FakeWindow::FakeWindow(std::string label, std::weak_ptr<FakeApp> app)
    : label_(std::move(label)), app_(std::move(app)) {}

// app_ is weak, so this gives an empty App once the FakeApp is gone, the case that
// save_window_geometry checks for.
App FakeWindow::app() const { return app_.lock(); }

// These getters hand back the stored Result as it is, so an Error a test places in a field reaches
// the logic as a failed query.
Result<bool> FakeWindow::is_focused() {
  std::lock_guard lock(mutex);
  return focused;
}
Result<bool> FakeWindow::is_minimized() {
  std::lock_guard lock(mutex);
  return minimized;
}
Result<bool> FakeWindow::is_maximized() {
  std::lock_guard lock(mutex);
  return maximized;
}
Result<double> FakeWindow::scale_factor() {
  std::lock_guard lock(mutex);
  return scale;
}
Result<PhysicalPosition> FakeWindow::outer_position() {
  std::lock_guard lock(mutex);
  return position;
}
Result<PhysicalSize> FakeWindow::inner_size() {
  std::lock_guard lock(mutex);
  return size;
}

Status FakeWindow::eval_script(std::string script) {
  std::lock_guard lock(mutex);
  // An injected error is returned without recording the script or callback, and it stays set for
  // every later call.
  if (fail_eval) return *fail_eval;
  scripts.push_back(std::move(script));
  // Wakes any waiter so it checks its condition again.
  changed.notify_all();
  return {};
}

Status FakeWindow::eval_script_with_callback(std::string script,
                                             std::function<void(std::string)> callback) {
  std::lock_guard lock(mutex);
  if (fail_eval) return *fail_eval;
  scripts.push_back(std::move(script));
  script_callbacks.push_back(std::move(callback));
  changed.notify_all();
  return {};
}

Status FakeWindow::replace_init_script(std::string current, std::string replacement) {
  std::lock_guard lock(mutex);
  script_replacements.emplace_back(std::move(current), std::move(replacement));
  changed.notify_all();
  return {};
}

Status FakeWindow::navigate_to(const Url& address) {
  std::lock_guard lock(mutex);
  if (fail_navigate) return *fail_navigate;
  navigations.push_back(address.text());
  changed.notify_all();
  return {};
}

Status FakeWindow::reload_page() {
  std::lock_guard lock(mutex);
  if (fail_reload) return *fail_reload;
  ++reloads;
  return {};
}

Status FakeWindow::set_zoom(double factor) {
  std::lock_guard lock(mutex);
  if (fail_zoom) return *fail_zoom;
  zooms.push_back(factor);
  return {};
}

Result<std::string> FakeWindow::current_url() {
  std::lock_guard lock(mutex);
  return url;
}

Status FakeWindow::print_page() {
  std::lock_guard lock(mutex);
  if (fail_print) return *fail_print;
  ++prints;
  changed.notify_all();
  return {};
}

// The callbacks and the builder, whose hooks may hold the app, are moved into locals under the
// lock and end when the function returns.
void FakeWindow::drop_pending() {
  std::vector<std::function<void(std::string)>> callbacks;
  WindowBuilder spent;
  {
    std::lock_guard lock(mutex);
    callbacks.swap(script_callbacks);
    std::swap(spent, builder);
  }
  // Destroyed here, outside the lock: a callback may hold the last reference to this window.
}

bool FakeWindow::wait_for_navigations(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  // Returns true at once if n navigations are already recorded, and false if the timeout passes
  // first.
  return changed.wait_for(lock, timeout, [&] { return navigations.size() >= n; });
}

// ---- FakeMenuToolkit -------------------------------------------------------

Result<MenuItem> FakeMenuToolkit::menu_item(std::string id, std::string label, bool enabled,
                                            std::optional<std::string_view> accelerator) {
  // A refused item is not added to created, so created lists only successful calls, in order; the
  // same holds for the other three methods.
  if (fail_items.count(id)) return Error{"item " + id + " refused"};
  created.push_back("item:" + id);
  MenuItem item{std::move(id), std::move(label), enabled, std::nullopt};
  if (accelerator) item.accelerator = parse_accelerator(*accelerator);
  return item;
}

Result<StandardItem> FakeMenuToolkit::standard_menu_item(StandardMenuItem kind, std::string label,
                                                         std::optional<AboutInfo> about) {
  if (fail_standard_labels.count(label)) return Error{"standard item " + label + " refused"};
  created.push_back("standard:" + label);
  return StandardItem{kind, std::move(label), std::move(about)};
}

Result<Submenu> FakeMenuToolkit::submenu(std::optional<std::string> id, std::string label) {
  if (fail_submenus.count(label)) return Error{"submenu " + label + " refused"};
  created.push_back("submenu:" + label);
  Submenu submenu;
  // Unnamed submenus and bars draw ids from one counter: an unnamed submenu and then a bar get
  // "generated-1" and "generated-2".
  submenu.id = id ? *id : "generated-" + std::to_string(next_id_++);
  submenu.label = std::move(label);
  return submenu;
}

Result<MenuBar> FakeMenuToolkit::menu_bar(std::vector<Submenu> submenus) {
  if (fail_bar) return Error{"menu bar refused"};
  created.push_back("bar");
  return MenuBar{"generated-" + std::to_string(next_id_++), std::move(submenus)};
}

// ---- FakeApp ---------------------------------------------------------------

namespace {

// Every fake app and window made since the last drop_pending_callbacks. Windows are listed
// on their own: a window whose app is gone can still hold itself through a callback.
struct LiveFakes {
  // Guards both lists.
  std::mutex mutex;
  std::vector<std::weak_ptr<FakeApp>> apps;
  std::vector<std::weak_ptr<FakeWindow>> windows;
};

LiveFakes& live_fakes() {
  static LiveFakes live;
  return live;
}

std::shared_ptr<FakeWindow> make_window(const std::string& label, std::weak_ptr<FakeApp> app) {
  auto window = std::make_shared<FakeWindow>(label, std::move(app));
  LiveFakes& live = live_fakes();
  std::lock_guard lock(live.mutex);
  // Entries whose objects are gone are pruned at each registration, so the lists do not keep
  // growing from test to test.
  std::erase_if(live.windows, [](const auto& gone) { return gone.expired(); });
  live.windows.push_back(window);
  return window;
}

}  // namespace

// The app must be owned by a shared_ptr for weak_from_this in build_window and add_window to give
// its windows a live link back; make provides that.
std::shared_ptr<FakeApp> FakeApp::make(AppConfig config) {
  auto app = std::make_shared<FakeApp>();
  app->config_ = std::move(config);
  LiveFakes& live = live_fakes();
  std::lock_guard lock(live.mutex);
  std::erase_if(live.apps, [](const auto& gone) { return gone.expired(); });
  live.apps.push_back(app);
  return app;
}

void FakeApp::drop_pending() {
  std::deque<RecordedDialog> unanswered;
  std::vector<WindowBuilder> builders;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  {
    std::lock_guard lock(mutex);
    unanswered.swap(dialogs);
    builders.swap(built);
    // After this, find_window and all_windows find no windows.
    windows.swap(windows_);
  }
  for (auto& [label, window] : windows) window->drop_pending();
  // The rest is destroyed on return, outside the lock.
}

void drop_pending_callbacks() {
  std::vector<std::shared_ptr<FakeApp>> apps;
  std::vector<std::shared_ptr<FakeWindow>> windows;
  {
    LiveFakes& live = live_fakes();
    std::lock_guard lock(live.mutex);
    // Strong references are taken under the list lock and the lists cleared, so the next test
    // starts empty; drop_pending then runs with no list lock held.
    for (const auto& app : live.apps) {
      if (auto alive = app.lock()) apps.push_back(std::move(alive));
    }
    for (const auto& window : live.windows) {
      if (auto alive = window.lock()) windows.push_back(std::move(alive));
    }
    live.apps.clear();
    live.windows.clear();
  }
  for (const auto& app : apps) app->drop_pending();
  // Windows already removed from their app's map are reached only through this list.
  for (const auto& window : windows) window->drop_pending();
}

std::map<std::string, Window> FakeApp::all_windows() {
  std::lock_guard lock(mutex);
  return {windows_.begin(), windows_.end()};
}

std::optional<Window> FakeApp::find_window(std::string_view label) {
  std::lock_guard lock(mutex);
  // windows_ has no heterogeneous lookup, so the label is copied into a std::string.
  auto found = windows_.find(std::string(label));
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

Result<std::filesystem::path> FakeApp::app_data_dir() {
  std::lock_guard lock(mutex);
  return data_dir;
}

Result<std::filesystem::path> FakeApp::download_dir() {
  std::lock_guard lock(mutex);
  return downloads;
}

Result<std::vector<Monitor>> FakeApp::available_monitors() {
  std::lock_guard lock(mutex);
  return monitors;
}

Result<Window> FakeApp::build_window(WindowBuilder builder) {
  std::lock_guard lock(mutex);
  // Recorded before the failure check, so built includes failed builds too; fail_build then
  // clears, so only one build fails.
  built.push_back(builder);
  if (fail_build) {
    Error error = *fail_build;
    fail_build.reset();
    return error;
  }
  auto window = make_window(builder.label, weak_from_this());
  window->builder = std::move(builder);
  // A second window with the same label replaces the first one in the map.
  windows_[window->label()] = window;
  return Window(window);
}

void FakeApp::show_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) {
  std::lock_guard lock(mutex);
  shown_dialogs.push_back(dialog);
  dialogs.push_back({std::move(dialog), std::move(on_answer)});
}

Status FakeApp::post_to_event_loop(std::function<void()> task) {
  {
    std::lock_guard lock(mutex);
    if (fail_post) return *fail_post;
  }
  // The task runs at once on the caller's thread, after the lock is released.
  task();
  return {};
}

std::shared_ptr<FakeWindow> FakeApp::add_window(const std::string& label) {
  std::lock_guard lock(mutex);
  auto window = make_window(label, weak_from_this());
  windows_[label] = window;
  return window;
}

void FakeApp::remove_window(const std::string& label) {
  std::lock_guard lock(mutex);
  windows_.erase(label);
}

std::shared_ptr<FakeWindow> FakeApp::window(const std::string& label) {
  std::lock_guard lock(mutex);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

void FakeApp::answer_dialog(DialogAnswer answer) {
  RecordedDialog dialog;
  {
    std::lock_guard lock(mutex);
    // With no open dialog, nothing happens. Otherwise the answer callback runs outside the lock
    // and may show or answer further dialogs.
    if (dialogs.empty()) return;
    dialog = std::move(dialogs.front());
    dialogs.pop_front();
  }
  dialog.on_answer(std::move(answer));
}

// ---- notifications ---------------------------------------------------------

NotificationLog& notification_log() {
  static NotificationLog log;
  return log;
}

void NotificationLog::reset() {
  std::lock_guard lock(mutex);
  identity.reset();
  identity_calls = 0;
  posted.clear();
  fail_post.reset();
  hold_posts = false;
  posts_started = 0;
}

bool NotificationLog::wait_for(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return posted.size() >= n; });
}

}  // namespace quadrivia::fake

namespace quadrivia {

Status set_notification_identity(std::string_view identifier) {
  auto& log = fake::notification_log();
  std::lock_guard lock(log.mutex);
  ++log.identity_calls;
  // The first identity wins; later calls are still counted but return an error and leave it
  // unchanged.
  if (log.identity) return Error{"identity already set"};
  log.identity = std::string(identifier);
  return {};
}

Status post_system_notification(const NotificationDescription& description) {
  auto& log = fake::notification_log();
  std::unique_lock lock(log.mutex);
  ++log.posts_started;
  // Signalled before waiting, so a test can see that a post has entered the facility while
  // hold_posts keeps it there; the wait releases the lock.
  log.changed.notify_all();
  log.changed.wait(lock, [&] { return !log.hold_posts; });
  // Checked after the hold, so a failing post is neither recorded nor counted as posted, only as
  // started.
  if (log.fail_post) return *log.fail_post;
  // A post made before any identity was set records an empty identity.
  log.posted.push_back({description, log.identity.value_or("")});
  log.changed.notify_all();
  return {};
}

// The fake application: builds a FakeApp and asks the menu hook once, as the real one does.
Result<App> build_app(AppConfig config, AppHooks hooks) {
  auto app = fake::FakeApp::make(std::move(config));
  App handle = app;
  if (hooks.menu) {
    Result<MenuBar> menu = hooks.menu(handle);
    // A failing menu hook fails the build with its error; a menu bar that succeeds is not kept.
    if (!menu) return menu.error();
  }
  return handle;
}

void run_app(App app, std::function<void(const App&, RunEvent)> on_run_event) {
  // Reports Exit once, then ends the process with status 0 without returning.
  if (on_run_event) on_run_event(app, RunEvent::Exit);
  std::exit(0);
}

}  // namespace quadrivia
