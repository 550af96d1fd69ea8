/*
 * Builds menu entries as plain values without calling GTK. Entries keep the ids they are given. A
 * submenu that is given no id, and every menu bar, gets a generated id from one atomic counter
 * that all kinds share.
 */
#include "platform/gtk/menu_toolkit.h"

#include <utility>

namespace quadrivia {

Result<MenuItem> GtkMenuToolkit::menu_item(std::string id, std::string label, bool enabled,
                                           std::optional<std::string_view> accelerator) {
  MenuItem item;
  item.id = std::move(id);
  item.label = std::move(label);
  item.enabled = enabled;
  // Only a given accelerator is parsed; the item keeps whatever parse_accelerator returns.
  if (accelerator) item.accelerator = parse_accelerator(*accelerator);
  return item;
}

Result<StandardItem> GtkMenuToolkit::standard_menu_item(StandardMenuItem kind, std::string label,
                                                        std::optional<AboutInfo> about) {
  return StandardItem{.kind = kind, .label = std::move(label), .about = std::move(about)};
}

Result<Submenu> GtkMenuToolkit::submenu(std::optional<std::string> id, std::string label) {
  Submenu created;
  created.id = id ? std::move(*id) : generated_id("submenu");
  created.label = std::move(label);
  return created;
}

Result<MenuBar> GtkMenuToolkit::menu_bar(std::vector<Submenu> submenus) {
  return MenuBar{.id = generated_id("menubar"), .submenus = std::move(submenus)};
}

// Generated ids have a shape that no id of the program's own takes.
std::string GtkMenuToolkit::generated_id(std::string_view kind) {
  // The counter is shared across kinds: a menu_bar call, then a submenu call without an id, give
  // "__quadrivia_menubar_1__" and "__quadrivia_submenu_2__".
  return "__quadrivia_" + std::string(kind) + "_" + std::to_string(next_id_.fetch_add(1)) + "__";
}

}  // namespace quadrivia
