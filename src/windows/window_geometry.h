// The main window's placement, remembered between runs as one line of "finestra.txt" in the
// application data directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"

namespace quadrivia {

inline constexpr std::string_view WINDOW_GEOMETRY_FILE = "finestra.txt";
inline constexpr double MAX_SAVED_WINDOW_SIDE = 20000;

// Logical pixels: the frame's top-left corner and the content area's size.
struct WindowGeometry {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool maximized = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// None when the application data directory cannot be determined.
std::optional<std::filesystem::path> window_geometry_path(const App& app);

// The placement that a file's text describes, or none when it is not a valid one.
std::optional<WindowGeometry> parse_window_geometry(std::string_view text);

// The file's line: the four values rounded half away from zero, the flag, a line feed.
std::string format_window_geometry(const WindowGeometry& geometry);

// A valid stored placement, or none. Reports nothing.
std::optional<WindowGeometry> read_window_geometry(const App& app);

// Stores the window's placement, or leaves the file as it was. Only a failed write is
// reported.
void save_window_geometry(const Window& window);

}  // namespace quadrivia
