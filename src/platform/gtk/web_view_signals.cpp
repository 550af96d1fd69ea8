#include "platform/gtk/web_view_signals.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/crash_reload.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/signal.h"
#include "platform/os.h"

namespace quadrivia {

namespace {

constexpr std::string_view PAGE_RELOADED_LINE =
    "[guscio] il processo della pagina si \u00E8 interrotto: ricarico la pagina";
constexpr std::string_view PAGE_LEFT_LINE =
    "[guscio] il processo della pagina si \u00E8 interrotto di nuovo: non ricarico la pagina";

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
// request carries none; the new window takes it at ready-to-show, before it is first shown.
GtkWidget* on_create(const std::weak_ptr<GtkWindowHandle>& weak, WebKitWebView* view,
                     WebKitNavigationAction* action) {
  auto window = weak.lock();
  if (!window || !window->alive() || !window->hooks().new_window) return nullptr;
  const char* uri = request_uri(action);
  if (uri == nullptr) return nullptr;
  Result<Url> address = parse_url(uri);
  if (!address) return nullptr;

  auto opener = std::make_shared<NativeOpener>(GObjectPtr<WebKitWebView>::ref(view),
                                               window->content(), window->areas());
  NewWindowAnswer answer = window->hooks().new_window(NewWindowRequest{
      std::move(*address), std::nullopt, std::nullopt, OpenerConfiguration{opener}});
  opener->end_request();

  auto created = std::dynamic_pointer_cast<GtkWindowHandle>(answer.window);
  const bool ours = created && created->made_for(opener.get());
  if (answer.kind == NewWindowAnswer::Kind::Create && ours && created->alive()) {
    // The view stays owned by its window; the engine takes no reference of its own.
    return GTK_WIDGET(created->web_view());
  }
  // The engine accepts only a view made from this request's configuration; one that is
  // not handed over would stay hidden and keep the run alive.
  if (ours && created->alive()) gtk_widget_destroy(GTK_WIDGET(created->gtk_window()));
  return nullptr;
}

// Without a requested size the engine gives the opener's whole client area; the new
// window then gets its opener's page area instead, each dimension on its own.
LogicalSize requested_page_size(const GdkRectangle& geometry, const WindowAreas& opener) {
  auto pick = [](int requested, double opener_client, double opener_page) {
    const bool asked = requested > 0 && static_cast<double>(requested) != opener_client;
    return asked ? static_cast<double>(requested) : opener_page;
  };
  return LogicalSize{pick(geometry.width, opener.client.width, opener.page.width),
                     pick(geometry.height, opener.client.height, opener.page.height)};
}

void on_ready_to_show(const std::weak_ptr<GtkWindowHandle>& weak, const WindowAreas& opener,
                      const std::optional<LogicalSize>& min_inner_size) {
  auto window = weak.lock();
  if (!window || !window->alive()) return;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(window->web_view()),
                                        &geometry);
  LogicalSize size = requested_page_size(geometry, opener);
  if (min_inner_size) {
    size.width = std::max(size.width, min_inner_size->width);
    size.height = std::max(size.height, min_inner_size->height);
  }
  if (size.width > 0 && size.height > 0) window->set_content_size(size);
  if (geometry.x != 0 || geometry.y != 0)
    gtk_window_move(window->gtk_window(), geometry.x, geometry.y);
  gtk_widget_show_all(GTK_WIDGET(window->gtk_window()));
}

// What one web view's loads have told so far.
struct LoadState {
  // Whether the current load failed: the engine ends a failed load with "finished" too,
  // but only a page that really loaded is reported as finished.
  bool failed = false;
  // Whether a page whose web process ended is loaded again, which needs its loads.
  CrashReload crashes;
};

void on_load_changed(const std::weak_ptr<GtkWindowHandle>& weak, LoadState& state,
                     WebKitWebView* view, WebKitLoadEvent load_event) {
  auto window = weak.lock();
  const char* uri = webkit_web_view_get_uri(view);
  PageLoadEvent event;
  if (load_event == WEBKIT_LOAD_STARTED) {
    state.failed = false;
    if (window && uri != nullptr) window->set_attempted_address(uri);
    event = PageLoadEvent::Started;
  } else if (load_event == WEBKIT_LOAD_FINISHED && !state.failed) {
    state.crashes.page_loaded(monotonic_now());
    event = PageLoadEvent::Finished;
  } else {
    return;
  }
  if (!window || !window->alive() || !window->hooks().page_load) return;
  if (uri == nullptr) return;
  Result<Url> address = parse_url(uri);
  if (!address) return;
  window->hooks().page_load(window, *address, event);
}

// The page asked to close its window. GTK sends a realized window the window manager's
// close request; one never shown gets none, so it hears of the request and goes at once.
void close_as_asked(GtkWindowHandle& window) {
  if (gtk_widget_get_realized(GTK_WIDGET(window.gtk_window()))) {
    gtk_window_close(window.gtk_window());
    return;
  }
  std::shared_ptr<GtkApp> app = window.gtk_app();
  if (app && app->hooks().window_event) {
    app->hooks().window_event(window.shared_from_this(), WindowEvent::CloseRequested);
  }
  if (window.alive()) gtk_widget_destroy(GTK_WIDGET(window.gtk_window()));
}

void on_web_process_terminated(const std::weak_ptr<GtkWindowHandle>& weak, CrashReload& crashes,
                               WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto window = weak.lock();
  if (!window || !window->alive()) return;
  if (!crashes.reload_after_crash(monotonic_now())) {
    eprint_line(std::string(PAGE_LEFT_LINE));
    return;
  }
  eprint_line(std::string(PAGE_RELOADED_LINE));
  window->reload_now();
}

}  // namespace

NativeOpener::NativeOpener(GObjectPtr<WebKitWebView> view, std::shared_ptr<UserContent> content,
                           WindowAreas areas)
    : view_(std::move(view)), content_(std::move(content)), areas_(areas) {}

NativeOpener::~NativeOpener() {
  release_on_gtk_thread(std::pair{std::move(view_), std::move(content_)});
}

void connect_web_view_signals(const std::shared_ptr<GtkWindowHandle>& window,
                              const NativeOpener* opener,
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
      view, "load-failed",
      [weak, load](WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError* error) {
        load->failed = true;
        auto self = weak.lock();
        if (!self) return TRUE;
        // The engine ends a load this way when the response became a download: there is
        // no page at that address to load again, and a reload would fetch the file anew.
        if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
          self->set_attempted_address({});
        } else if (failing_uri != nullptr) {
          self->set_attempted_address(failing_uri);
        }
        return TRUE;
      });
  connect_signal<void, WebKitWebView*, WebKitWebProcessTerminationReason>(
      view, "web-process-terminated",
      [weak, load](WebKitWebView*, WebKitWebProcessTerminationReason reason) {
        on_web_process_terminated(weak, load->crashes, reason);
      });
  if (opener != nullptr) {
    connect_signal<void, WebKitWebView*>(
        view, "ready-to-show", [weak, areas = opener->areas(), min_inner_size](WebKitWebView*) {
          on_ready_to_show(weak, areas, min_inner_size);
        });
    // The page asked to close its window (window.close()): closed as the window manager
    // would close it, so the window events are the same.
    connect_signal<void, WebKitWebView*>(view, "close", [weak](WebKitWebView*) {
      if (auto self = weak.lock(); self && self->alive()) close_as_asked(*self);
    });
  }
}

}  // namespace quadrivia
