// The end of windows and of the run: forget a gone window's state, and save the main
// window's placement when it is asked to close or the application to exit.
#include "bridge/page_history.h"
#include "windows/hooks.h"
#include "windows/window_geometry.h"
#include "windows/window_sizes.h"
#include "windows/zoom.h"

namespace quadrivia {

void handle_window_event(const Window& window, WindowEvent event) {
  switch (event) {
    case WindowEvent::Destroyed:
      forget_page_entry(window->label());
      zoom_map().forget(window->label());
      break;
    case WindowEvent::CloseRequested:
      if (window->label() != MAIN_WINDOW_LABEL) break;
      if (const App app = window->app()) {
        if (std::optional<Window> main = app->find_window(MAIN_WINDOW_LABEL)) {
          save_window_geometry(*main);
        }
      }
      break;
    case WindowEvent::Other:
      break;
  }
}

void handle_run_event(const App& app, RunEvent event) {
  if (event != RunEvent::ExitRequested) return;
  if (std::optional<Window> main = app->find_window(MAIN_WINDOW_LABEL)) {
    save_window_geometry(*main);
  }
}

}  // namespace quadrivia
