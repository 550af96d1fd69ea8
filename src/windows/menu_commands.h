// What the menu bar's plain items do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/url.h"
#include "windows/new_window.h"

namespace quadrivia {

inline constexpr std::string_view UPDATES_TITLE = "Aggiornamenti";

// The first suite window that says it has the focus, or none.
std::optional<Window> find_focused_window(const App& app);

// The settings page of the area the window shows: "/pro/impostazioni" under /pro,
// "/app/impostazioni" under /app, the suite's "/" otherwise.
std::string_view settings_path(const std::optional<Url>& current, const Url& base_url);

// Navigates the window to its settings page; the error of navigating.
Status open_settings_page(const Window& window);

// The updates notice's text, with this version and the download page's address.
std::string updates_text(std::string_view version);

// "Nuova finestra": a suite window at the base address with the default size.
void open_new_window(const App& app, const Url& base_url,
                     WindowCounter& counter = window_counter());

}  // namespace quadrivia
