/*
 * Maps each menu command to its text id and back, through one table searched linearly in both
 * directions. A command missing from the table yields an empty id, and an unknown id yields no
 * command.
 */
#include "windows/menu_command.h"

#include <array>
#include <utility>

namespace quadrivia {

namespace {

// The size 11 must match the entry count; each enum member appears exactly once with a distinct
// id, so the two lookups are inverses.
constexpr std::array<std::pair<MenuCommand, std::string_view>, 11> COMMAND_IDS{{
    {MenuCommand::Settings, "menu-impostazioni"},
    {MenuCommand::CheckUpdates, "menu-aggiornamenti"},
    {MenuCommand::Back, "vai-indietro"},
    {MenuCommand::Forward, "vai-avanti"},
    {MenuCommand::Reload, "vai-ricarica"},
    {MenuCommand::ZoomIn, "zoom-piu"},
    {MenuCommand::ZoomOut, "zoom-meno"},
    {MenuCommand::ZoomReset, "zoom-reale"},
    {MenuCommand::NewWindow, "menu-nuova-finestra"},
    {MenuCommand::OpenInBrowser, "aiuto-browser"},
    {MenuCommand::ProductPage, "aiuto-sito"},
}};

}  // namespace

std::string_view menu_command_id(MenuCommand command) {
  for (const auto& [known, id] : COMMAND_IDS) {
    if (known == command) return id;
  }
  return {};
}

std::optional<MenuCommand> menu_command_from_id(std::string_view id) {
  for (const auto& [command, known] : COMMAND_IDS) {
    if (known == id) return command;
  }
  return std::nullopt;
}

}  // namespace quadrivia
