#include "platform/gtk/web_view_signals.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/signal.h"

namespace quadrivia {

namespace {

// Only the backend makes and reads an opener configuration: it holds the opener's view,
// which is released on the GTK thread whichever thread drops the configuration.
struct OpenerView {
  explicit OpenerView(GObjectPtr<WebKitWebView> opener) : view(std::move(opener)) {}
  OpenerView(const OpenerView&) = delete;
  OpenerView& operator=(const OpenerView&) = delete;
  ~OpenerView() { release_on_gtk_thread(std::move(view)); }
  GObjectPtr<WebKitWebView> view;
};

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
}

// An address that does not parse is let through without asking the hook.
bool navigation_allowed(const GtkWindowHandle& window, const char* uri) {
  if (uri == nullptr || !window.hooks().navigation) return true;
  Result<Url> address = parse_url(uri);
  if (!address) return true;
  return window.hooks().navigation(*address);
}

gboolean on_decide_policy(const std::weak_ptr<GtkWindowHandle>& weak,
                          WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  auto window = weak.lock();
  if (!window || !window->alive()) {
    // Without its window no filter can be asked: refuse the action rather than leave it
    // to the engine, which would allow it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (navigation_allowed(*window, request_uri(action))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Windows are decided by the new-window hook when "create" follows.
      webkit_policy_decision_use(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      break;
  }
  return FALSE;
}

// The engine tells the requested geometry only after "create" has returned, so the
// request carries none; the new window takes it here, before it is first shown.
GtkWidget* on_create(const std::weak_ptr<GtkWindowHandle>& weak, WebKitWebView* view,
                     WebKitNavigationAction* action) {
  auto window = weak.lock();
  if (!window || !window->alive() || !window->hooks().new_window) return nullptr;
  const char* uri = request_uri(action);
  if (uri == nullptr) return nullptr;
  Result<Url> address = parse_url(uri);
  if (!address) return nullptr;

  auto opener = std::make_shared<OpenerView>(GObjectPtr<WebKitWebView>::ref(view));
  NewWindowAnswer answer = window->hooks().new_window(NewWindowRequest{
      std::move(*address), std::nullopt, std::nullopt, OpenerConfiguration{opener}});
  if (answer.kind != NewWindowAnswer::Kind::Create) return nullptr;
  // The engine accepts only a view made from this opener's configuration.
  auto created = std::dynamic_pointer_cast<GtkWindowHandle>(answer.window);
  if (!created || !created->alive() || !created->made_for_opener(view)) return nullptr;
  // The view stays owned by its window; the engine takes no reference of its own.
  return GTK_WIDGET(created->web_view());
}

void on_ready_to_show(const std::weak_ptr<GtkWindowHandle>& weak,
                      const std::optional<LogicalSize>& min_inner_size) {
  auto window = weak.lock();
  if (!window || !window->alive()) return;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(window->web_view()),
                                        &geometry);
  if (geometry.width > 0 && geometry.height > 0) {
    LogicalSize size{static_cast<double>(geometry.width), static_cast<double>(geometry.height)};
    if (min_inner_size) {
      size.width = std::max(size.width, min_inner_size->width);
      size.height = std::max(size.height, min_inner_size->height);
    }
    window->set_content_size(size);
  }
  if (geometry.x != 0 || geometry.y != 0)
    gtk_window_move(window->gtk_window(), geometry.x, geometry.y);
  gtk_widget_show_all(GTK_WIDGET(window->gtk_window()));
}

// Whether the current load failed: the engine ends a failed load with "finished" too,
// but only a page that really loaded is reported as finished.
struct LoadState {
  bool failed = false;
};

void on_load_changed(const std::weak_ptr<GtkWindowHandle>& weak, LoadState& state,
                     WebKitWebView* view, WebKitLoadEvent load_event) {
  PageLoadEvent event;
  if (load_event == WEBKIT_LOAD_STARTED) {
    state.failed = false;
    event = PageLoadEvent::Started;
  } else if (load_event == WEBKIT_LOAD_FINISHED && !state.failed) {
    event = PageLoadEvent::Finished;
  } else {
    return;
  }
  auto window = weak.lock();
  if (!window || !window->alive() || !window->hooks().page_load) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return;
  Result<Url> address = parse_url(uri);
  if (!address) return;
  window->hooks().page_load(window, *address, event);
}

}  // namespace

void connect_web_view_signals(const std::shared_ptr<GtkWindowHandle>& window, bool made_for_opener,
                              std::optional<LogicalSize> min_inner_size) {
  std::weak_ptr<GtkWindowHandle> weak = window;
  WebKitWebView* view = window->web_view();
  connect_signal<gboolean, WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType>(
      view, "decide-policy",
      [weak](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        return on_decide_policy(weak, decision, type);
      });
  connect_signal<GtkWidget*, WebKitWebView*, WebKitNavigationAction*>(
      view, "create", [weak](WebKitWebView* self, WebKitNavigationAction* action) {
        return on_create(weak, self, action);
      });
  auto load = std::make_shared<LoadState>();
  connect_signal<void, WebKitWebView*, WebKitLoadEvent>(
      view, "load-changed", [weak, load](WebKitWebView* self, WebKitLoadEvent event) {
        on_load_changed(weak, *load, self, event);
      });
  // A failed navigation leaves the page as it was, without the engine's error page, so
  // a page that navigates away can still tell that it is being shown.
  connect_signal<gboolean, WebKitWebView*, WebKitLoadEvent, const char*, GError*>(
      view, "load-failed", [load](WebKitWebView*, WebKitLoadEvent, const char*, GError*) {
        load->failed = true;
        return TRUE;
      });
  if (made_for_opener) {
    connect_signal<void, WebKitWebView*>(
        view, "ready-to-show",
        [weak, min_inner_size](WebKitWebView*) { on_ready_to_show(weak, min_inner_size); });
  }
}

WebKitWebView* opener_web_view(const OpenerConfiguration& opener) {
  auto* held = static_cast<OpenerView*>(opener.native.get());
  return held != nullptr ? held->view.get() : nullptr;
}

}  // namespace quadrivia
