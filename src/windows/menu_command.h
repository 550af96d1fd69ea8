// The ids of the menu bar's plain items, the only items the shell acts on itself.
#pragma once

#include <optional>
#include <string_view>

namespace quadrivia {

enum class MenuCommand {
  Settings,
  CheckUpdates,
  Back,
  Forward,
  Reload,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  NewWindow,
  OpenInBrowser,
  ProductPage,
};

std::string_view menu_command_id(MenuCommand command);

// Compared whole and case-sensitively; none for an id that is not a command.
std::optional<MenuCommand> menu_command_from_id(std::string_view id);

}  // namespace quadrivia
