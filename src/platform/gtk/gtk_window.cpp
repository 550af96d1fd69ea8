/*
 * Moves every public call of the window handle onto the GTK thread: post queues an operation, and
 * query returns a value computed there. Both test the alive flag before queuing and again when the
 * task runs, so a window destroyed in between gives the window-gone error or does nothing. Sizes
 * read from GTK are logical and are multiplied by the widget's integer scale factor. navigate_to
 * records the address that reload_now falls back on.
 */
#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/signal.h"

namespace quadrivia {

namespace {

Error window_gone() { return Error{"the window has been destroyed"}; }

GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window not yet realised has no state of its own: neither minimized nor maximized.
  return gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

// Negative values clamp to zero before scaling: -5 at scale 2 gives 0, and 300 at scale 2 gives
// 600.
std::uint32_t physical_extent(int logical, int scale) {
  return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

// The completion value of a script as JSON text; empty for undefined, for values JSON
// cannot express and when the script threw or the view went away.
std::string script_result_json(GObject* view, GAsyncResult* result) {
  // The error is only collected and freed; a failed evaluation leaves value empty, which gives the
  // empty string.
  GErrorPtr error;
  auto value = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, GErrorOut(error)));
  if (!value || jsc_value_is_undefined(value.get())) return {};
  // The second argument is the indentation; a null result from the conversion also maps to the
  // empty string.
  GCharPtr json(jsc_value_to_json(value.get(), 0));
  return json ? std::string(json.get()) : std::string();
}

}  // namespace

GtkWindowHandle::GtkWindowHandle(std::string label, std::weak_ptr<GtkApp> app, Widgets widgets,
                                 WebViewHooks hooks, const NativeOpener* made_for)
    : label_(std::move(label)),
      app_(std::move(app)),
      widgets_(std::move(widgets)),
      hooks_(std::move(hooks)),
      made_for_(made_for) {}

GtkWindowHandle::~GtkWindowHandle() { release_on_gtk_thread(std::move(widgets_)); }

// Empty once the application is gone, as only a weak reference is held.
App GtkWindowHandle::app() const { return app_.lock(); }

Status GtkWindowHandle::post(std::function<void(GtkWindowHandle&)> operation) {
  if (!alive()) return window_gone();
  // The task holds a strong reference, so the handle outlives the queue even if every other owner
  // lets go.
  return run_on_gtk_thread([self = shared_from_this(), operation = std::move(operation)] {
    if (self->alive()) operation(*self);
  });
}

template <class T>
Result<T> GtkWindowHandle::query(std::function<Result<T>(GtkWindowHandle&)> question) {
  if (!alive()) return window_gone();
  return query_on_gtk_thread<T>([self = shared_from_this(), question = std::move(question)] {
    // A window destroyed after queuing reports window-gone to the caller instead of running the
    // question.
    return self->alive() ? question(*self) : Result<T>(window_gone());
  });
}

Result<bool> GtkWindowHandle::is_focused() {
  return query<bool>([](GtkWindowHandle& w) -> Result<bool> {
    return gtk_window_is_active(w.gtk_window()) != FALSE;
  });
}

Result<bool> GtkWindowHandle::is_minimized() {
  return query<bool>([](GtkWindowHandle& w) -> Result<bool> {
    return (window_state(w.gtk_window()) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  });
}

Result<bool> GtkWindowHandle::is_maximized() {
  return query<bool>([](GtkWindowHandle& w) -> Result<bool> {
    return (window_state(w.gtk_window()) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  });
}

Result<double> GtkWindowHandle::scale_factor() {
  return query<double>([](GtkWindowHandle& w) -> Result<double> {
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window())));
  });
}

Result<PhysicalPosition> GtkWindowHandle::outer_position() {
  return query<PhysicalPosition>([](GtkWindowHandle& w) -> Result<PhysicalPosition> {
    // With the default gravity GTK reports the frame's top-left corner.
    int x = 0;
    int y = 0;
    gtk_window_get_position(w.gtk_window(), &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window()));
    // For example, (100, 50) at scale 2 becomes (200, 100).
    return PhysicalPosition{x * scale, y * scale};
  });
}

Result<PhysicalSize> GtkWindowHandle::inner_size() {
  return query<PhysicalSize>([](GtkWindowHandle& w) -> Result<PhysicalSize> {
    // The page area from areas() leaves out the menu bar.
    const LogicalSize page = w.areas().page;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window()));
    return PhysicalSize{physical_extent(static_cast<int>(page.width), scale),
                        physical_extent(static_cast<int>(page.height), scale)};
  });
}

WindowAreas GtkWindowHandle::areas() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(gtk_window(), &width, &height);
  const LogicalSize client{static_cast<double>(width), static_cast<double>(height)};
  GtkWidget* view = GTK_WIDGET(web_view());
  // Before the window is first laid out the web view has no allocation of its own yet.
  if (!gtk_widget_get_mapped(view)) {
    // An 800x600 window with a 30-pixel menu bar gives an 800x570 page; the subtraction is clamped
    // at zero.
    return {client, {client.width, std::max(0.0, client.height - chrome_height())}};
  }
  return {client,
          {static_cast<double>(gtk_widget_get_allocated_width(view)),
           static_cast<double>(gtk_widget_get_allocated_height(view))}};
}

int GtkWindowHandle::chrome_height() const {
  // Once laid out, measured as areas() measures it; before that, the menu bar's own height.
  if (gtk_widget_get_mapped(GTK_WIDGET(web_view()))) {
    const WindowAreas now = areas();
    return std::max(0, static_cast<int>(now.client.height - now.page.height));
  }
  if (menu_bar_ == nullptr) return 0;
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_height(menu_bar_, &minimum, &natural);
  return natural;
}

void GtkWindowHandle::set_content_size(LogicalSize size) {
  // Values below one become one before rounding, so 0.4 gives 1 and 799.6 gives 800.
  const int width = static_cast<int>(std::lround(std::max(1.0, size.width)));
  const int height = static_cast<int>(std::lround(std::max(1.0, size.height)));
  const int chrome = chrome_height();
  // The chrome is added so that the page, not the whole window, gets the requested height.
  gtk_window_set_default_size(gtk_window(), width, height + chrome);
  // The default size only matters before realisation; a realised window must also be resized.
  if (gtk_widget_get_realized(GTK_WIDGET(gtk_window()))) {
    gtk_window_resize(gtk_window(), width, height + chrome);
  }
}

void GtkWindowHandle::reload_now() {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(web_view());
  // If no address was ever recorded, the plain reload runs even without a history item.
  if (webkit_back_forward_list_get_current_item(history) == nullptr &&
      !attempted_address_.empty()) {
    webkit_web_view_load_uri(web_view(), attempted_address_.c_str());
    return;
  }
  webkit_web_view_reload(web_view());
}

Status GtkWindowHandle::eval_script(std::string script) {
  return post([script = std::move(script)](GtkWindowHandle& w) {
    // No cancellable and no completion callback are passed, so the result and any error are
    // discarded.
    webkit_web_view_evaluate_javascript(w.web_view(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

Status GtkWindowHandle::eval_script_with_callback(std::string script,
                                                  std::function<void(std::string json)> callback) {
  return post([script = std::move(script), callback = std::move(callback)](GtkWindowHandle& w) {
    webkit_web_view_evaluate_javascript(
        w.web_view(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        async_trampoline, async_closure([callback](GObject* view, GAsyncResult* result) {
          std::string json = script_result_json(view, result);
          if (callback) callback(std::move(json));
        }));
  });
}

Status GtkWindowHandle::navigate_to(const Url& address) {
  return post([text = address.text()](GtkWindowHandle& w) {
    // Recorded before loading so that reload_now can retry this address if the load never commits.
    w.set_attempted_address(text);
    webkit_web_view_load_uri(w.web_view(), text.c_str());
  });
}

Status GtkWindowHandle::reload_page() {
  return post([](GtkWindowHandle& w) { w.reload_now(); });
}

Status GtkWindowHandle::set_zoom(double factor) {
  return post(
      [factor](GtkWindowHandle& w) { webkit_web_view_set_zoom_level(w.web_view(), factor); });
}

Result<std::string> GtkWindowHandle::current_url() {
  return query<std::string>([](GtkWindowHandle& w) -> Result<std::string> {
    const char* uri = webkit_web_view_get_uri(w.web_view());
    // A view that has loaded nothing has no URI, and this is reported as an error rather than an
    // empty string.
    if (uri == nullptr) return Error{"the web view shows no address"};
    return std::string(uri);
  });
}

Status GtkWindowHandle::print_page() {
  return post([](GtkWindowHandle& w) {
    auto operation =
        GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(w.web_view()));
    // adopt takes the new operation's own reference, which the pointer drops when the task ends.
    webkit_print_operation_run_dialog(operation.get(), w.gtk_window());
  });
}

Status GtkWindowHandle::replace_init_script(std::string current, std::string replacement) {
  // Both scripts are moved into the task, and the replacement goes to the content shared with
  // windows opened from this one's pages.
  return post([current = std::move(current), replacement = std::move(replacement)](
                  GtkWindowHandle& w) { w.content()->replace(current, replacement); });
}

}  // namespace quadrivia
