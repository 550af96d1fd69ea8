// Building a suite window on GTK: the GtkWindow, its menu bar and its web view.
#pragma once

#include "platform/app.h"

namespace quadrivia {

class GtkApp;

// Builds and registers the window the builder describes. GTK thread only. A builder with
// an opener is built only while the engine's request for it is pending.
Result<Window> build_gtk_window(GtkApp& app, WindowBuilder builder);

}  // namespace quadrivia
