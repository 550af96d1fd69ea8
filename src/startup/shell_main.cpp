/*
 * Runs start-up in a fixed order: parse the suite address, build the context on its own thread,
 * widen its page policy, register the hooks, then build the application and hand the process to
 * the event loop. The policy has to be widened before build_shell_app, which turns it into text.
 */
#include "startup/shell_main.h"

#include <optional>
#include <string>
#include <utility>

#include "build_settings.h"
#include "startup/page_policy.h"
#include "startup/startup_sequence.h"
#include "windows/hooks.h"

namespace quadrivia {

void shell_main() {
  Url base_url = parse_base_url(QUADRIVIA_SUITE_URL);
  std::optional<std::string> suite_host = url_host(base_url);

  ShellContext context = make_context_on_thread(LocalPages::built_in());

  extend_connect_src(context);

  // No command handler, managed state or plug-in: pages can call nothing.
  AppHooks hooks;
  hooks.menu = [](const App& app) { return build_menu_bar(app); };
  hooks.menu_event = [](const App& app, std::string id) { handle_menu_event(app, std::move(id)); };
  // The setup hook takes the parsed base address by move, so base_url must not be used after this
  // point.
  hooks.setup = [base_url = std::move(base_url)](const App& app) {
    return setup_main_window(app, base_url);
  };
  hooks.window_event = [](const Window& window, WindowEvent event) {
    handle_window_event(window, event);
  };

  App app = build_shell_app(std::move(context), std::move(hooks), std::move(suite_host));
  run_app(std::move(app), handle_run_event);
}

}  // namespace quadrivia
