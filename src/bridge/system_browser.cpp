/*
 * Hands an address to an opener program. The shared open limiter is checked first, then the
 * program starts with the address as its only argument, and a detached thread waits for it to end.
 */
#include "bridge/system_browser.h"

#include <vector>

#include "bridge/rate_limiter.h"
#include "build_settings.h"

namespace quadrivia {

void open_in_system_browser(std::string_view address_text) {
  open_with(std::string(SYSTEM_OPENER), address_text);
}

void open_with(const std::string& program, std::string_view address_text) {
  // A refused request is dropped, not queued.
  if (!rate_limit_allows(open_limiter(), OPEN_INTERVAL, monotonic_now())) {
    eprint_line("[guscio] apertura esterna ignorata: troppo ravvicinata");
    return;
  }
  Result<Child> child = spawn_process(program, std::vector<std::string>{std::string(address_text)});
  if (!child) {
    eprint_line("[guscio] non riesco ad aprire il browser del sistema: " + child.error().text);
    return;
  }
  spawn_detached([started = *child] { reap_open_child(started); });
}

void reap_open_child(Child child) { (void)wait_child(child); }

}  // namespace quadrivia
