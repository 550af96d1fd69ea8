// The native menu toolkit: menu entries as values, created through a toolkit that may
// refuse them. The GTK backend turns a finished MenuBar into a GtkMenuBar per window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace quadrivia {

// Submenu ids that give a submenu the system's Window and Help roles. GTK has no such
// roles; the ids are kept so the menu reads the same everywhere.
inline constexpr std::string_view WINDOW_MENU_ID = "__window_menu__";
inline constexpr std::string_view HELP_MENU_ID = "__help_menu__";

enum class StandardMenuItem {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Maximize,
  CloseWindow,
  BringAllToFront,
  Separator,
};

// 32 x 32 (or any size) RGBA pixels, straight alpha, rows from the top. Points at fixed
// data of the program.
struct IconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const unsigned char* rgba = nullptr;  // width * height * 4 bytes
};

struct AboutInfo {
  std::string name;
  std::string version;
  std::string comment;
  std::optional<IconImage> icon;
};

// "CmdOrCtrl+X": the primary modifier (Ctrl here) and one key.
struct Accelerator {
  std::string key;  // one character as written: ",", "[", "R", "=", "-", "0", "N", ...
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads an accelerator text; none when it cannot be read.
std::optional<Accelerator> parse_accelerator(std::string_view text);

struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<Accelerator> accelerator;
};

struct StandardItem {
  StandardMenuItem kind = StandardMenuItem::Separator;
  std::string label;
  std::optional<AboutInfo> about;
};

using MenuEntry = std::variant<MenuItem, StandardItem>;

struct Submenu {
  std::string id;
  std::string label;
  bool enabled = true;
  std::vector<MenuEntry> entries;
};

struct MenuBar {
  std::string id;
  std::vector<Submenu> submenus;
};

// Creates entries; each creation may fail with the toolkit's error.
class MenuToolkit {
 public:
  virtual ~MenuToolkit() = default;
  // An accelerator text that cannot be read gives an item without a shortcut, not a failure.
  virtual Result<MenuItem> menu_item(std::string id, std::string label, bool enabled,
                                     std::optional<std::string_view> accelerator) = 0;
  virtual Result<StandardItem> standard_menu_item(StandardMenuItem kind, std::string label,
                                                  std::optional<AboutInfo> about) = 0;
  // An enabled submenu; the toolkit generates the id when none is given.
  virtual Result<Submenu> submenu(std::optional<std::string> id, std::string label) = 0;
  virtual Result<MenuBar> menu_bar(std::vector<Submenu> submenus) = 0;
};

// Collects the entries of one submenu. Standard items and separators are created through
// the toolkit as they are added, and their failures are recorded in place; build_submenu
// gives the first failure in entry order, or the submenu.
class SubmenuBuilder {
 public:
  SubmenuBuilder(MenuToolkit& toolkit, Result<Submenu> submenu);

  SubmenuBuilder& add_menu_entry(MenuItem item);
  SubmenuBuilder& add_standard(StandardMenuItem kind, std::string label,
                               std::optional<AboutInfo> about = std::nullopt);
  SubmenuBuilder& add_menu_separator();

  Result<Submenu> build_submenu() &&;

 private:
  MenuToolkit& toolkit_;
  Result<Submenu> submenu_;
  std::vector<Result<MenuEntry>> entries_;
};

SubmenuBuilder submenu_builder(MenuToolkit& toolkit, std::string label);
SubmenuBuilder submenu_builder_with_id(MenuToolkit& toolkit, std::string id, std::string label);

}  // namespace quadrivia
