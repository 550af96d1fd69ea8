/*
 * Races the page's answer to the back script against a timer thread. Both share one atomic flag,
 * and whichever exchanges it to true first decides the attempt. A confirming answer ends it; any
 * other answer, or the timeout, sends the window to its previous finished page, or to the suite
 * address when none is recorded.
 */
#include "windows/back_fallback.h"

#include <optional>
#include <utility>

#include "bridge/page_history.h"
#include "build_settings.h"
#include "platform/os.h"
#include "platform/url.h"

namespace quadrivia {

Status start_back_attempt(const Window& window) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  BackAttempt for_callback{window, done};
  Status posted = window->eval_script_with_callback(
      std::string(BACK_SCRIPT), [attempt = std::move(for_callback)](std::string answer) {
        on_back_script_result(attempt, answer);
      });
  // When posting fails no timer is started, so the flag stays false and nothing else acts on this
  // attempt.
  if (!posted) return posted;
  spawn_detached([attempt = BackAttempt{window, done}] { back_fallback_timer(attempt); });
  return ok_status();
}

void on_back_script_result(const BackAttempt& attempt, const std::string& answer) {
  if (attempt.done->exchange(true)) return;  // the timer has decided
  if (answer == BACK_ANSWER) return;         // the page took the step itself
  go_back_fallback(attempt.window);
}

void back_fallback_timer(const BackAttempt& attempt) {
  sleep_for(BACK_ANSWER_TIMEOUT);
  if (!attempt.done->exchange(true)) go_back_fallback(attempt.window);
}

void go_back_fallback(const Window& window) {
  std::optional<Url> target = previous_page(window->label());
  if (!target) {
    Result<Url> base = parse_url(QUADRIVIA_SUITE_URL);
    if (!base) return;
    target = std::move(base).value();
  }
  eprint_line(
      "[guscio] \u00ABIndietro\u00BB: la pagina non risponde (un documento mostrato), torno a " +
      target->text());
  Status navigated = window->navigate_to(*target);
  if (!navigated) {
    eprint_line("[guscio] \u00ABIndietro\u00BB non riuscito: " + navigated.error().text);
  }
}

}  // namespace quadrivia
