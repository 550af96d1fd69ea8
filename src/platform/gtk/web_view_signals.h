// The web view's signals turned into the window's web-view hooks and window events.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "platform/app.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/user_content.h"

namespace quadrivia {

class GtkWindowHandle;

// The areas of a window in logical pixels: the whole client area (menu bar included) and
// the web view's part of it.
struct WindowAreas {
  LogicalSize client;
  LogicalSize page;
};

// What an opener configuration holds on GTK: the opener's web view, the content its
// documents get (which the engine gives the new view too) and its areas when it asked.
// Valid for building only while the engine's "create" for that request runs.
class NativeOpener {
 public:
  NativeOpener(GObjectPtr<WebKitWebView> view, std::shared_ptr<UserContent> content,
               WindowAreas areas);
  NativeOpener(const NativeOpener&) = delete;
  NativeOpener& operator=(const NativeOpener&) = delete;
  // Released on the GTK thread, whichever thread drops the configuration.
  ~NativeOpener();

  WebKitWebView* view() const { return view_.get(); }
  const std::shared_ptr<UserContent>& content() const { return content_; }
  const WindowAreas& areas() const { return areas_; }
  bool pending() const { return pending_; }
  void end_request() { pending_ = false; }

 private:
  GObjectPtr<WebKitWebView> view_;
  std::shared_ptr<UserContent> content_;
  WindowAreas areas_;
  bool pending_ = true;
};

// Connects navigation decisions, new-window requests, page loads, the page's close
// request and the web process's end to the window. A window made for an opener is shown
// at ready-to-show, with the size (never below min_inner_size) and position the page asked
// for; without a size, its page area is its opener's.
void connect_web_view_signals(const std::shared_ptr<GtkWindowHandle>& window,
                              const NativeOpener* opener,
                              std::optional<LogicalSize> min_inner_size);

}  // namespace quadrivia
