// The web view's signals turned into the window's web-view hooks.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "platform/app.h"

namespace quadrivia {

class GtkWindowHandle;

// Connects navigation decisions, new-window requests and page loads of the window's web
// view to its hooks. A window made for an opener is shown at ready-to-show, with the
// size (never below min_inner_size) and position the page asked for.
void connect_web_view_signals(const std::shared_ptr<GtkWindowHandle>& window, bool made_for_opener,
                              std::optional<LogicalSize> min_inner_size);

// The opener's web view held by a configuration that a new-window request carried.
WebKitWebView* opener_web_view(const OpenerConfiguration& opener);

}  // namespace quadrivia
