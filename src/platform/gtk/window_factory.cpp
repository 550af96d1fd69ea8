// Building a suite window: the GtkWindow, its menu bar and its web view, as the builder
// describes them.
#include "platform/gtk/window_factory.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/local_scheme.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/menu_bar.h"
#include "platform/gtk/signal.h"
#include "platform/gtk/standard_items.h"
#include "platform/gtk/user_content.h"
#include "platform/gtk/web_view_signals.h"

namespace quadrivia {

namespace {

int logical_pixels(double value) { return static_cast<int>(std::lround(value)); }

// The opener's request when the builder carries one; none for a window of its own.
const NativeOpener* opener_of(const WindowBuilder& builder) {
  return builder.opener ? builder.opener->native.get() : nullptr;
}

GObjectPtr<WebKitWebView> make_web_view(GtkApp& app, const std::shared_ptr<UserContent>& content,
                                        const NativeOpener* opener) {
  // As on the other systems, scripts may open windows; the new-window hook decides them.
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  // A view for an opener is related to the opener's view, as the engine requires of a
  // view returned from "create". The engine then builds it from the configuration it
  // prepared, with the opener's settings and content, which is what it is given here.
  GObject* view =
      opener != nullptr
          ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->view(),
                                               "user-content-manager", content->manager(),
                                               "settings", settings.get(), nullptr))
          : static_cast<GObject*>(g_object_new(
                WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager",
                content->manager(), "settings", settings.get(), nullptr));
  return GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(view));
}

// Size, place and state before the window is first shown. The inner size is the web
// view's area: the window's default size adds the menu bar.
void apply_geometry(GtkWindowHandle& window, const WindowBuilder& builder) {
  if (builder.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(window.web_view()),
                                logical_pixels(builder.min_inner_size->width),
                                logical_pixels(builder.min_inner_size->height));
  }
  if (builder.inner_size) {
    LogicalSize size = *builder.inner_size;
    if (builder.min_inner_size) {
      size.width = std::max(size.width, builder.min_inner_size->width);
      size.height = std::max(size.height, builder.min_inner_size->height);
    }
    window.set_content_size(size);
  }
  if (builder.centered) gtk_window_set_position(window.gtk_window(), GTK_WIN_POS_CENTER);
  // With the default gravity this places the frame's top-left corner.
  if (builder.position) {
    gtk_window_move(window.gtk_window(), logical_pixels(builder.position->x),
                    logical_pixels(builder.position->y));
  }
  if (builder.maximized) gtk_window_maximize(window.gtk_window());
}

void connect_window_signals(GtkApp& app, const std::shared_ptr<GtkWindowHandle>& window) {
  std::weak_ptr<GtkApp> weak_app = app.weak_from_this();
  std::weak_ptr<GtkWindowHandle> weak = window;
  connect_signal<gboolean, GtkWidget*, GdkEvent*>(
      window->gtk_window(), "delete-event", [weak_app, weak](GtkWidget*, GdkEvent*) {
        auto owner = weak_app.lock();
        auto self = weak.lock();
        if (owner && self && owner->hooks().window_event) {
          owner->hooks().window_event(self, WindowEvent::CloseRequested);
        }
        return FALSE;  // the close goes ahead
      });
  connect_signal<void, GtkWidget*>(window->gtk_window(), "destroy", [weak_app, weak](GtkWidget*) {
    auto owner = weak_app.lock();
    auto self = weak.lock();
    if (!owner || !self) return;
    self->mark_destroyed();
    owner->forget_window(self->label());
    if (owner->hooks().window_event) owner->hooks().window_event(self, WindowEvent::Destroyed);
    owner->exit_if_no_window();
  });
}

GtkWidget* make_menu_bar(GtkApp& app, const std::shared_ptr<GtkWindowHandle>& window,
                         GtkAccelGroup* accel_group) {
  std::weak_ptr<GtkApp> weak_app = app.weak_from_this();
  std::weak_ptr<GtkWindowHandle> weak = window;
  MenuChoices choices{
      .item =
          [weak_app](const std::string& id) {
            auto owner = weak_app.lock();
            if (owner && owner->hooks().menu_event) owner->hooks().menu_event(owner, id);
          },
      .standard =
          [weak_app, weak](const StandardItem& item) {
            auto owner = weak_app.lock();
            auto self = weak.lock();
            if (owner && self && self->alive()) perform_standard_item(*owner, *self, item);
          },
  };
  return render_menu_bar(app.menu_bar(), accel_group, std::move(choices));
}

std::string start_address_text(const StartAddress& start) {
  if (const auto* page = std::get_if<BuiltInPage>(&start)) return local_page_address(page->name);
  return std::get<Url>(start).text();
}

}  // namespace

Result<Window> build_gtk_window(GtkApp& app, WindowBuilder builder) {
  if (!on_gtk_thread()) return Error{"windows are built on the main thread only"};
  const NativeOpener* opener = opener_of(builder);
  if (builder.opener && (opener == nullptr || !opener->pending())) {
    return Error{"the page's request for this window is no longer pending"};
  }

  auto gtk_window = GObjectPtr<GtkWindow>::ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  gtk_window_set_title(gtk_window.get(), builder.title.c_str());
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(gtk_window.get()), box);

  // The engine gives a view for an opener its opener's content, whatever it is told.
  std::shared_ptr<UserContent> content =
      opener != nullptr ? opener->content() : std::make_shared<UserContent>(builder.init_scripts);
  GObjectPtr<WebKitWebView> view = make_web_view(app, content, opener);
  auto window = std::make_shared<GtkWindowHandle>(
      builder.label, app.weak_from_this(), GtkWindowHandle::Widgets{gtk_window, view, content},
      builder.hooks, opener);

  if (!app.menu_bar().submenus.empty()) {
    auto accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    gtk_window_add_accel_group(gtk_window.get(), accel_group.get());
    GtkWidget* menu_bar = make_menu_bar(app, window, accel_group.get());
    gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
    window->set_menu_bar(menu_bar);
  }
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view.get()), TRUE, TRUE, 0);
  // Shown (though not yet mapped) so the menu bar has a height to add to the inner size.
  gtk_widget_show_all(box);
  apply_geometry(*window, builder);

  if (!app.register_window(window)) {
    gtk_widget_destroy(GTK_WIDGET(gtk_window.get()));
    return Error{"a window labelled \"" + builder.label + "\" exists"};
  }
  connect_window_signals(app, window);
  connect_web_view_signals(window, opener, builder.min_inner_size);

  if (opener == nullptr) {
    const std::string start = start_address_text(builder.start);
    window->set_attempted_address(start);
    webkit_web_view_load_uri(view.get(), start.c_str());
    gtk_widget_show_all(GTK_WIDGET(gtk_window.get()));
  }
  // A window for an opener is shown at ready-to-show, when the engine has loaded it.
  return Window(window);
}

}  // namespace quadrivia
