#include "windows/window_builder.h"

#include <memory>
#include <utility>

#include "bridge/downloads.h"
#include "bridge/navigation_filter.h"
#include "bridge/notification_permission.h"
#include "bridge/page_history.h"
#include "bridge/scripts/page_scripts.h"
#include "startup/product.h"
#include "windows/new_window.h"
#include "windows/window_sizes.h"

namespace quadrivia {

namespace {

// The hooks live inside the window, so they hold the application weakly: a strong handle
// would let the application and its windows keep each other alive.
WebViewHooks suite_webview_hooks(const App& app, const std::string& label, const Url& base_url) {
  std::weak_ptr<AppHandle> weak_app = app;
  WebViewHooks hooks;
  hooks.navigation = [weak_app, base_url, label](const Url& address) {
    App owner = weak_app.lock();
    if (!owner) return false;
    return handle_navigation(owner, base_url, label, address);
  };
  hooks.new_window = [weak_app, base_url](NewWindowRequest request) {
    App owner = weak_app.lock();
    if (!owner) return NewWindowAnswer{};
    return handle_new_window(owner, base_url, std::move(request));
  };
  hooks.download = [base_url](const Window& window, DownloadEvent& event) {
    return handle_download(base_url, window, event);
  };
  hooks.page_load = [](const Window& window, const Url& address, PageLoadEvent event) {
    handle_page_load(window, address, event);
  };
  return hooks;
}

}  // namespace

WindowBuilder build_suite_window(const App& app, std::string label, StartAddress start,
                                 const Url& base_url) {
  WindowBuilder builder = new_window_builder(std::move(label), std::move(start));
  set_window_title(builder, std::string(PRODUCT_NAME));
  builder.min_inner_size = MIN_WINDOW_SIZE;
  leave_drag_drop_to_page(builder);
  register_webview_hooks(builder, suite_webview_hooks(app, builder.label, base_url));

  const std::string origin = origin_text(url_origin(base_url));
  add_init_script(builder, connection_overlay_script(origin));
  // The word current now; later changes reach the page through the permission script.
  add_init_script(builder,
                  notification_polyfill_script(origin, permission_word(current_permission(app))));
  add_init_script(builder, print_override_script(origin));
  return builder;
}

}  // namespace quadrivia
