/*
 * Builds the main window on the start page and adds the script that exposes the suite address to
 * built-in pages. The saved placement is restored only when its probe point falls on some monitor;
 * otherwise the window opens at the default size, centred. A failure to build the window is
 * returned to the setup hook.
 */
#include "windows/main_window.h"

#include <cmath>
#include <utility>

#include "build_settings.h"
#include "platform/page_table.h"
#include "windows/hooks.h"
#include "windows/window_builder.h"
#include "windows/window_sizes.h"

namespace quadrivia {

namespace {

bool visible_on(const WindowGeometry& geometry, const Monitor& monitor) {
  const double s = monitor.scale_factor;
  // A zero, subnormal, infinite or NaN scale makes this monitor count as missing, which also keeps
  // the divisions below finite.
  if (!std::isnormal(s) || s <= 0) return false;
  const double left = monitor.position.x / s;
  const double top = monitor.position.y / s;
  const double width = monitor.size.width / s;
  const double height = monitor.size.height / s;
  const double probe_x = geometry.x + VISIBILITY_PROBE_OFFSET.x;
  const double probe_y = geometry.y + VISIBILITY_PROBE_OFFSET.y;
  // Example: a monitor at physical (0, 0) sized 2880 × 1800 with scale 2 spans logical 0 to 1440
  // by 0 to 900; a window at x = 1400 probes x = 1480 and is off that monitor.
  return left <= probe_x && probe_x < left + width && top <= probe_y && probe_y < top + height;
}

// The saved placement when it is on a screen; otherwise the default size, centred.
void place_main_window(const App& app, WindowBuilder& builder) {
  if (std::optional<WindowGeometry> saved = read_window_geometry(app)) {
    // A failed monitor query is treated like no visible monitor, so the default placement is used.
    Result<std::vector<Monitor>> monitors = app->available_monitors();
    if (monitors && placement_visible(*saved, monitors.value())) {
      builder.inner_size = LogicalSize{saved->width, saved->height};
      builder.position = LogicalPosition{saved->x, saved->y};
      builder.maximized = saved->maximized;
      return;
    }
  }
  builder.inner_size = DEFAULT_WINDOW_SIZE;
  builder.centered = true;
}

}  // namespace

std::string base_address_script() {
  std::string script = "(function(){if(location.protocol==='";
  script += LOCAL_SCHEME;
  script += ":'){Object.defineProperty(window,'QUADRIVIA_SUITE',{value:'";
  script += QUADRIVIA_SUITE_URL;
  script += "'});}})();";
  return script;
}

bool placement_visible(const WindowGeometry& geometry, const std::vector<Monitor>& monitors) {
  for (const Monitor& monitor : monitors) {
    if (visible_on(geometry, monitor)) return true;
  }
  return false;
}

Status setup_main_window(const App& app, const Url& base_url) {
  WindowBuilder builder = build_suite_window(app, std::string(MAIN_WINDOW_LABEL),
                                             BuiltInPage{std::string(START_PAGE)}, base_url);
  add_init_script(builder, base_address_script());
  place_main_window(app, builder);
  Result<Window> window = app->build_window(std::move(builder));
  if (!window) return window.error();
  return ok_status();
}

}  // namespace quadrivia
