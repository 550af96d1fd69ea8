// The application on GTK: the registry of suite windows, the web context they share,
// the menu bar every window shows, and the run events.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/menu_toolkit.h"

namespace quadrivia {

class GtkWindowHandle;

using RunEventHandler = std::function<void(const App& app, RunEvent event)>;

class GtkApp final : public AppHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppConfig config, AppHooks hooks, GObjectPtr<WebKitWebContext> web_context);

  const AppConfig& config() const override { return config_; }
  std::map<std::string, Window> all_windows() override;
  std::optional<Window> find_window(std::string_view label) override;
  Result<std::filesystem::path> app_data_dir() override;
  Result<std::filesystem::path> download_dir() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<Window> build_window(WindowBuilder builder) override;
  void show_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) override;
  MenuToolkit& menu_toolkit() override { return menu_toolkit_; }
  Status post_to_event_loop(std::function<void()> task) override;

  // The rest is for the backend, on the GTK thread only.
  const AppHooks& hooks() const { return hooks_; }
  WebKitWebContext* web_context() const { return web_context_.get(); }
  const MenuBar& menu_bar() const { return menu_bar_; }
  void set_menu_bar(MenuBar bar) { menu_bar_ = std::move(bar); }
  void set_run_handler(RunEventHandler handler) { run_handler_ = std::move(handler); }
  void deliver_run_event(RunEvent event);

  // False when the label is taken.
  bool register_window(const std::shared_ptr<GtkWindowHandle>& window);
  // A destroyed window leaves the registry before its hook hears of it; once the hook
  // has run and no window is left, the exit request is raised and the loop ends.
  void forget_window(const std::string& label);
  void exit_if_no_window();
  std::shared_ptr<GtkWindowHandle> window_of_view(WebKitWebView* view);
  std::vector<std::shared_ptr<GtkWindowHandle>> windows();

  // The menu's Quit: the run-event handler sees only the final exit, then the process ends.
  [[noreturn]] void terminate();

 private:
  const AppConfig config_;
  const AppHooks hooks_;
  const GObjectPtr<WebKitWebContext> web_context_;
  MenuBar menu_bar_;
  GtkMenuToolkit menu_toolkit_;
  RunEventHandler run_handler_;

  std::mutex registry_mutex_;
  std::map<std::string, std::shared_ptr<GtkWindowHandle>, std::less<>> registry_;
};

// Ends the process with the loop's exit code once nothing more is to be delivered.
// Worker threads may still be running, so no static destructor may run after this.
[[noreturn]] void exit_process(int code);

}  // namespace quadrivia
