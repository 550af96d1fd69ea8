// A suite window on GTK: a GtkWindow holding the menu bar above one WebKitWebView.
//
// Sizes: the inner size is the web view's area, without the menu bar, in logical
// pixels when set and in physical pixels when read (measured from the web view's
// allocation), so a size read back and set again gives the same window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/user_content.h"
#include "platform/gtk/web_view_signals.h"

namespace quadrivia {

class GtkApp;

class GtkWindowHandle final : public WindowHandle,
                              public std::enable_shared_from_this<GtkWindowHandle> {
 public:
  struct Widgets {
    GObjectPtr<GtkWindow> window;
    GObjectPtr<WebKitWebView> web_view;
    std::shared_ptr<UserContent> content;  // shared with the windows opened from its pages
  };

  // made_for: the request the web view was made for, if any; compared only.
  GtkWindowHandle(std::string label, std::weak_ptr<GtkApp> app, Widgets widgets, WebViewHooks hooks,
                  const NativeOpener* made_for);
  // The last handle may go on any thread; the widgets are released on the GTK thread.
  ~GtkWindowHandle() override;
  GtkWindowHandle(const GtkWindowHandle&) = delete;
  GtkWindowHandle& operator=(const GtkWindowHandle&) = delete;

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

  // The rest is for the backend, on the GTK thread only.
  std::shared_ptr<GtkApp> gtk_app() const { return app_.lock(); }
  bool alive() const { return alive_.load(); }
  void mark_destroyed() { alive_.store(false); }
  GtkWindow* gtk_window() const { return widgets_.window.get(); }
  WebKitWebView* web_view() const { return widgets_.web_view.get(); }
  const std::shared_ptr<UserContent>& content() const { return widgets_.content; }
  const WebViewHooks& hooks() const { return hooks_; }
  // Whether the web view was made for this request's configuration.
  bool made_for(const NativeOpener* request) const {
    return request != nullptr && request == made_for_;
  }
  // The menu bar above the web view, owned by the window; none when the bar is empty.
  void set_menu_bar(GtkWidget* menu_bar) { menu_bar_ = menu_bar; }
  // Sets the web view's area through the window's default size.
  void set_content_size(LogicalSize size);
  WindowAreas areas() const;
  // The address the web view was last asked to load, committed or not; none once that
  // load became a download.
  void set_attempted_address(std::string address) { attempted_address_ = std::move(address); }
  // Reloads the page; a page that never committed is loaded again from its address, as
  // the engine's reload has no page to repeat then.
  void reload_now();

 private:
  // What the window adds around the web view: the menu bar's height.
  int chrome_height() const;
  Status post(std::function<void(GtkWindowHandle&)> operation);
  template <class T>
  Result<T> query(std::function<Result<T>(GtkWindowHandle&)> question);

  const std::string label_;
  const std::weak_ptr<GtkApp> app_;
  Widgets widgets_;
  const WebViewHooks hooks_;
  const NativeOpener* const made_for_;  // compared only, never dereferenced
  GtkWidget* menu_bar_ = nullptr;
  std::string attempted_address_;
  std::atomic<bool> alive_{true};
};

}  // namespace quadrivia
