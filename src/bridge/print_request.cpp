#include "bridge/print_request.h"

#include <optional>
#include <utility>

#include "bridge/rate_limiter.h"
#include "platform/os.h"

namespace quadrivia {

void request_print(const App& app, std::string_view label) {
  if (!rate_limit_allows(print_limiter(), PRINT_INTERVAL, monotonic_now())) {
    eprint_line("[guscio] stampa ignorata: troppo ravvicinata");
    return;
  }
  // No window means it is going away; there is nothing left to print.
  std::optional<Window> window = app->find_window(label);
  if (!window) return;
  spawn_detached([target = std::move(*window)]() mutable { print_thread(std::move(target)); });
}

void print_thread(Window window) {
  Status asked = window->print_page();
  if (!asked) eprint_line("[guscio] non riesco ad aprire la stampa: " + asked.error().text);
}

}  // namespace quadrivia
