// A page's print() reaches the shell as a bridge request and opens the print panel for
// the whole page of its window.
#pragma once

#include <string_view>

#include "platform/app.h"

namespace quadrivia {

// At most one print panel per PRINT_INTERVAL across all windows. The panel is asked for
// from a thread of its own so that the navigation filter answers first.
void request_print(const App& app, std::string_view label);

void print_thread(Window window);

}  // namespace quadrivia
