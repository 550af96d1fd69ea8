// What happens when a page of a suite window asks for a new window, and the numbering of
// every extra window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

// Hands out the numbers of extra windows: 2, 3, 4, ... A number is never given twice,
// also when its window failed to build or has closed.
class WindowCounter {
 public:
  // The label of the next extra window: "suite-" and the next number.
  std::string next_label();

 private:
  std::atomic<std::uint64_t> value_{1};
};

// The process-wide counter shared by page-opened windows and "Nuova finestra".
WindowCounter& window_counter();

// A window of the suite's own origin opens as a new suite window; an outside address goes
// to the system browser; everything else is denied.
NewWindowAnswer handle_new_window(const App& app, const Url& base_url, NewWindowRequest request,
                                  WindowCounter& counter = window_counter());

}  // namespace quadrivia
