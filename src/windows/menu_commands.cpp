/*
 * Carries out the plain menu items. handle_menu_event turns the item id back into a command and
 * handles the commands that need no window directly: browser pages, the updates notice and a new
 * window. The rest go to the first focused suite window. Zoom factors are kept per window label in
 * the shared zoom map, Back goes through the back-fallback race, and Settings chooses a page from
 * the area the window currently shows. Failures of window commands are only printed.
 */
#include "windows/menu_commands.h"

#include <utility>

#include "bridge/system_browser.h"
#include "bridge/url_class.h"
#include "build_settings.h"
#include "platform/os.h"
#include "startup/product.h"
#include "windows/back_fallback.h"
#include "windows/hooks.h"
#include "windows/menu_command.h"
#include "windows/window_builder.h"
#include "windows/window_sizes.h"
#include "windows/zoom.h"

namespace quadrivia {

namespace {

bool is_path_or_below(std::string_view path, std::string_view area) {
  // Matches whole path segments: "/pro" and "/pro/x" match the area "/pro", but "/profile" does
  // not.
  return path == area || (path.starts_with(area) && path.substr(area.size()).starts_with('/'));
}

Status zoom_window(const Window& window, MenuCommand command) {
  // update reads the window's current factor and returns the new one; any command other than zoom
  // in or out resets the factor to 1.0.
  const double factor = zoom_map().update(window->label(), [command](double current) {
    switch (command) {
      case MenuCommand::ZoomIn:
        return next_zoom_step(current);
      case MenuCommand::ZoomOut:
        return previous_zoom_step(current);
      default:
        return 1.0;
    }
  });
  // The map keeps the new factor even when the web view refuses it.
  return window->set_zoom(factor);
}

Status run_window_command(const Window& window, MenuCommand command) {
  switch (command) {
    case MenuCommand::ZoomIn:
    case MenuCommand::ZoomOut:
    case MenuCommand::ZoomReset:
      return zoom_window(window, command);
    case MenuCommand::Forward:
      return window->eval_script("history.forward()");
    case MenuCommand::Reload:
      return window->reload_page();
    case MenuCommand::Back:
      return start_back_attempt(window);
    case MenuCommand::Settings:
      return open_settings_page(window);
    // The commands that handle_menu_event settles itself never reach here, so they do nothing.
    default:
      return ok_status();
  }
}

void show_updates_notice(const App& app) {
  MessageDialog dialog{std::string(UPDATES_TITLE),
                       updates_text(version_text(app->config().version)), std::nullopt};
  // Whatever the user answers changes nothing.
  app->show_dialog(std::move(dialog), [](DialogAnswer) {});
}

}  // namespace

std::optional<Window> find_focused_window(const App& app) {
  for (auto& [label, window] : app->all_windows()) {
    Result<bool> focused = window->is_focused();
    // A window whose focus query fails is skipped, as if it were unfocused.
    if (focused && focused.value()) return window;
  }
  return std::nullopt;
}

std::string_view settings_path(const std::optional<Url>& current, const Url& base_url) {
  // A missing address, or one not on the suite's origin, leads to the suite's root.
  if (!current || classify_url(*current, base_url) != UrlClass::SameOrigin) return "/";
  const std::string path = url_path(*current);
  if (is_path_or_below(path, "/pro")) return "/pro/impostazioni";
  if (is_path_or_below(path, "/app")) return "/app/impostazioni";
  return "/";
}

Status open_settings_page(const Window& window) {
  Result<Url> base = parse_url(QUADRIVIA_SUITE_URL);
  // An unparsable suite address, like a failed join below, does nothing and still reports success.
  if (!base) return ok_status();
  std::optional<Url> current;
  if (Result<std::string> shown = window->current_url()) {
    if (Result<Url> parsed = parse_url(shown.value())) current = std::move(parsed).value();
  }
  // Example: a same-origin page at path /app/docs gives "/app/impostazioni", which join_url
  // resolves against the base address.
  Result<Url> target = join_url(settings_path(current, base.value()), base.value());
  if (!target) return ok_status();
  return window->navigate_to(target.value());
}

std::string updates_text(std::string_view version) {
  return "Questa versione di " + std::string(PRODUCT_NAME) + " (" + std::string(version) +
         ") non si aggiorna da sola: la versione nuova si scarica da " +
         std::string(DOWNLOAD_PAGE_URL);
}

void open_new_window(const App& app, const Url& base_url, WindowCounter& counter) {
  // Drawn first, so a window that fails to build still uses up its number.
  std::string label = counter.next_label();
  WindowBuilder builder = build_suite_window(app, std::move(label), base_url, base_url);
  builder.inner_size = DEFAULT_WINDOW_SIZE;
  Result<Window> window = app->build_window(std::move(builder));
  if (!window)
    eprint_line("[guscio] non riesco ad aprire una nuova finestra: " + window.error().text);
}

void handle_menu_event(const App& app, std::string id) {
  const std::optional<MenuCommand> command = menu_command_from_id(id);
  // Ids of standard items, and any other id not in the command table, are ignored here.
  if (!command) return;
  // Parsed once for the two commands that need it; a failed parse makes those two commands do
  // nothing.
  Result<Url> base = parse_url(QUADRIVIA_SUITE_URL);

  switch (*command) {
    case MenuCommand::ProductPage:
      if (Result<Url> page = parse_url(DOWNLOAD_PAGE_URL)) open_in_system_browser(page->text());
      return;
    case MenuCommand::OpenInBrowser:
      if (base) open_in_system_browser(base->text());
      return;
    case MenuCommand::CheckUpdates:
      show_updates_notice(app);
      return;
    case MenuCommand::NewWindow:
      if (base) open_new_window(app, base.value());
      return;
    default:
      break;
  }

  // Window commands need a target; with no focused window the command is dropped without a
  // message.
  std::optional<Window> window = find_focused_window(app);
  if (!window) return;
  Status result = run_window_command(*window, *command);
  if (!result) {
    eprint_line("[guscio] voce di menu \u00AB" + id +
                "\u00BB non riuscita: " + result.error().text);
  }
}

}  // namespace quadrivia
