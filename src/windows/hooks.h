// The application hooks that start-up registers, in this order: menu, menu event,
// setup, window event; and the run-event handler given to run_app.
#pragma once

#include <string>

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

Result<MenuBar> build_menu_bar(const App& app);
void handle_menu_event(const App& app, std::string id);
// The setup hook owns its copy of base_url.
Status setup_main_window(const App& app, const Url& base_url);
void handle_window_event(const Window& window, WindowEvent event);
void handle_run_event(const App& app, RunEvent event);

}  // namespace quadrivia
