// A recording fake of the platform interfaces, for unit tests of the shell's logic.
// Every handle records what the logic asked of it; tests set the answers beforehand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/notifications.h"

namespace quadrivia {

// The fake's opener configuration: a number that a test can recognise.
class NativeOpener {
 public:
  explicit NativeOpener(int id) : id(id) {}
  const int id;
};

}  // namespace quadrivia

namespace quadrivia::fake {

class FakeApp;

class FakeWindow final : public WindowHandle, public std::enable_shared_from_this<FakeWindow> {
 public:
  FakeWindow(std::string label, std::weak_ptr<FakeApp> app);

  const std::string& label() const override { return label_; }
  App app() const override;

  Result<bool> is_focused() override;
  Result<bool> is_minimized() override;
  Result<bool> is_maximized() override;
  Result<double> scale_factor() override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;

  Status eval_script(std::string script) override;
  Status eval_script_with_callback(std::string script,
                                   std::function<void(std::string json)> callback) override;
  Status navigate_to(const Url& address) override;
  Status reload_page() override;
  Status set_zoom(double factor) override;
  Result<std::string> current_url() override;
  Status print_page() override;
  Status replace_init_script(std::string current, std::string replacement) override;

  // ---- answers the test sets (guarded by mutex so threads may call in) ----
  std::mutex mutex;
  Result<bool> focused = false;
  Result<bool> minimized = false;
  Result<bool> maximized = false;
  Result<double> scale = 1.0;
  Result<PhysicalPosition> position = PhysicalPosition{};
  Result<PhysicalSize> size = PhysicalSize{1280, 800};
  Result<std::string> url = std::string("about:blank");
  std::optional<Error> fail_eval;      // eval_script and eval_script_with_callback
  std::optional<Error> fail_navigate;
  std::optional<Error> fail_reload;
  std::optional<Error> fail_zoom;
  std::optional<Error> fail_print;

  // ---- what the logic did ----
  std::vector<std::string> scripts;  // every evaluated script, in order
  std::vector<std::function<void(std::string)>> script_callbacks;  // pending, in order
  std::vector<std::string> navigations;  // address texts
  int reloads = 0;
  std::vector<double> zooms;
  int prints = 0;
  std::vector<std::pair<std::string, std::string>> script_replacements;  // (current, new)
  WindowBuilder builder;  // the builder the window was made from

  // Blocks until at least n navigations were recorded or the timeout passes.
  bool wait_for_navigations(std::size_t n, std::chrono::milliseconds timeout);
  std::condition_variable changed;

  // Drops the callbacks and hooks the window still holds (see drop_pending_callbacks).
  void drop_pending();

 private:
  std::string label_;
  std::weak_ptr<FakeApp> app_;
};

class FakeMenuToolkit final : public MenuToolkit {
 public:
  Result<MenuItem> menu_item(std::string id, std::string label, bool enabled,
                             std::optional<std::string_view> accelerator) override;
  Result<StandardItem> standard_menu_item(StandardMenuItem kind, std::string label,
                                          std::optional<AboutInfo> about) override;
  Result<Submenu> submenu(std::optional<std::string> id, std::string label) override;
  Result<MenuBar> menu_bar(std::vector<Submenu> submenus) override;

  // Failures to inject: by plain item id, standard item label, submenu label, or the bar.
  std::set<std::string> fail_items;
  std::set<std::string> fail_standard_labels;
  std::set<std::string> fail_submenus;
  bool fail_bar = false;
  std::vector<std::string> created;  // "item:<id>", "standard:<label>", "submenu:<label>", "bar"

 private:
  int next_id_ = 1;
};

struct RecordedDialog {
  MessageDialog dialog;
  std::function<void(DialogAnswer)> on_answer;
};

class FakeApp final : public AppHandle, public std::enable_shared_from_this<FakeApp> {
 public:
  static std::shared_ptr<FakeApp> make(AppConfig config = {});

  const AppConfig& config() const override { return config_; }
  std::map<std::string, Window> all_windows() override;
  std::optional<Window> find_window(std::string_view label) override;
  Result<std::filesystem::path> app_data_dir() override;
  Result<std::filesystem::path> download_dir() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<Window> build_window(WindowBuilder builder) override;
  void show_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) override;
  MenuToolkit& menu_toolkit() override { return toolkit; }
  Status post_to_event_loop(std::function<void()> task) override;

  // Adds an open window without a builder (e.g. to stand for windows made elsewhere).
  std::shared_ptr<FakeWindow> add_window(const std::string& label);
  void remove_window(const std::string& label);
  std::shared_ptr<FakeWindow> window(const std::string& label);

  // Answers the oldest dialog that is still open.
  void answer_dialog(DialogAnswer answer);

  // Drops the dialogs never answered, the builders' hooks and the windows with their
  // pending script callbacks (see drop_pending_callbacks).
  void drop_pending();

  std::recursive_mutex mutex;
  AppConfig config_;
  Result<std::filesystem::path> data_dir = Error{"no data directory"};
  Result<std::filesystem::path> downloads = Error{"no Downloads folder"};
  Result<std::vector<Monitor>> monitors = std::vector<Monitor>{};
  std::optional<Error> fail_build;  // next build_window fails with this (then clears)
  std::optional<Error> fail_post;
  std::vector<WindowBuilder> built;  // builders of every build_window call, failed ones too
  std::deque<RecordedDialog> dialogs;  // open dialogs, oldest first
  std::vector<MessageDialog> shown_dialogs;  // every dialog ever shown
  FakeMenuToolkit toolkit;

 private:
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
};

// Callbacks that the logic hands to the platform often hold the app or a window (a
// dialog's answer, a script's result, a builder's hooks). The real toolkit drops them when
// the dialog closes or the window goes; the fake keeps them until a test runs them, and a
// test that never does would leave the app and its windows alive in a reference cycle.
// Called after every unit test (tests/fake/teardown.cpp): drops what every live fake app
// and its windows still hold, so that leak checking sees only real leaks.
void drop_pending_callbacks();

// ---- notifications -------------------------------------------------------
struct PostedNotification {
  NotificationDescription description;
  std::string identity;
};

// Process-wide record of the notification facility.
struct NotificationLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> identity;  // first set_notification_identity wins
  int identity_calls = 0;
  std::vector<PostedNotification> posted;
  std::optional<Error> fail_post;
  // While set, a post waits inside the facility, as for a service that does not answer.
  bool hold_posts = false;
  int posts_started = 0;

  void reset();
  // Blocks until at least n notifications were posted or the timeout passes.
  bool wait_for(std::size_t n, std::chrono::milliseconds timeout);
};
NotificationLog& notification_log();

}  // namespace quadrivia::fake
