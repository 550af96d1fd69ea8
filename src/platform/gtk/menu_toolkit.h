// The menu toolkit on GTK. Entries are plain values until a window renders the bar, so
// creating them cannot fail here.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/menu.h"

namespace quadrivia {

class GtkMenuToolkit final : public MenuToolkit {
 public:
  Result<MenuItem> menu_item(std::string id, std::string label, bool enabled,
                             std::optional<std::string_view> accelerator) override;
  Result<StandardItem> standard_menu_item(StandardMenuItem kind, std::string label,
                                          std::optional<AboutInfo> about) override;
  Result<Submenu> submenu(std::optional<std::string> id, std::string label) override;
  Result<MenuBar> menu_bar(std::vector<Submenu> submenus) override;

 private:
  std::string generated_id(std::string_view kind);
  std::atomic<std::uint64_t> next_id_{1};
};

}  // namespace quadrivia
