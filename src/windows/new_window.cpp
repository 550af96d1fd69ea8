/*
 * Decides what happens when a page asks for a new window. Same-origin requests get a new suite
 * window built from the opener's configuration, external addresses go to the system browser, and
 * every other class is refused. Labels come from one process-wide counter.
 */
#include "windows/new_window.h"

#include <utility>

#include "bridge/system_browser.h"
#include "bridge/url_class.h"
#include "platform/os.h"
#include "windows/window_builder.h"

namespace quadrivia {

std::string WindowCounter::next_label() {
  // fetch_add returns the old value, so the first label is "suite-1", and because the addition is
  // atomic, concurrent callers never draw the same number.
  const std::uint64_t n = value_.fetch_add(1) + 1;
  return "suite-" + std::to_string(n);
}

WindowCounter& window_counter() {
  static WindowCounter counter;
  return counter;
}

NewWindowAnswer handle_new_window(const App& app, const Url& base_url, NewWindowRequest request,
                                  WindowCounter& counter) {
  switch (classify_url(request.address, base_url)) {
    case UrlClass::SameOrigin: {
      // Drawn first, so a window that fails to build still uses up its number.
      std::string label = counter.next_label();
      Result<Url> blank = parse_url("about:blank");
      if (!blank) return {};
      WindowBuilder builder = build_suite_window(app, std::move(label), blank.value(), base_url);
      // Only the size and position the page asked for override the builder's settings; absent ones
      // leave it unchanged.
      if (request.size) builder.inner_size = request.size;
      if (request.position) builder.position = request.position;
      // The engine loads the requested address into a web view made from this configuration.
      use_opener_configuration(builder, std::move(request.opener));
      Result<Window> window = app->build_window(std::move(builder));
      if (!window) {
        eprint_line("[guscio] non riesco ad aprire la finestra: " + window.error().text);
        return {};
      }
      return NewWindowAnswer{NewWindowAnswer::Kind::Create, std::move(window).value()};
    }
    case UrlClass::External:
      open_in_system_browser(request.address.text());
      return {};
    case UrlClass::LocalPage:
    case UrlClass::BlankFrame:
    case UrlClass::Refused:
      return {};
  }
  return {};
}

}  // namespace quadrivia
