// Sizes shared by every suite window, in logical pixels.
#pragma once

#include "platform/app.h"

namespace quadrivia {

// The smallest content area of every suite window, and the lower bounds of a saved placement.
inline constexpr LogicalSize MIN_WINDOW_SIZE{900, 600};

// The main window's content area when no saved placement is usable, and that of every window
// opened from the menu.
inline constexpr LogicalSize DEFAULT_WINDOW_SIZE{1280, 800};

// The main window; the only one whose placement is remembered.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "suite";

}  // namespace quadrivia
