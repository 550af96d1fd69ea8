#include "platform/menu.h"

#include <utility>

#include "platform/text.h"

namespace quadrivia {

namespace {

constexpr std::string_view PRIMARY_MODIFIER = "CmdOrCtrl+";

}  // namespace

// Only the one form the menu uses is readable: the primary modifier and one visible
// character. Anything else leaves the item without a shortcut.
std::optional<Accelerator> parse_accelerator(std::string_view text) {
  if (!text.starts_with(PRIMARY_MODIFIER)) return std::nullopt;
  std::string_view key = text.substr(PRIMARY_MODIFIER.size());
  if (key.empty()) return std::nullopt;
  // One well-formed code point: GTK reads anything else as some other key.
  if (!is_valid_utf8(key)) return std::nullopt;
  std::size_t end = 0;
  const char32_t c = next_code_point(key, end);
  if (end != key.size()) return std::nullopt;
  // Control characters, space and DEL name no key that can be typed with the modifier.
  if (c <= 0x20 || c == 0x7F) return std::nullopt;
  return Accelerator{std::string(key)};
}

SubmenuBuilder::SubmenuBuilder(MenuToolkit& toolkit, Result<Submenu> submenu)
    : toolkit_(toolkit), submenu_(std::move(submenu)) {}

SubmenuBuilder& SubmenuBuilder::add_menu_entry(MenuItem item) {
  entries_.emplace_back(MenuEntry(std::move(item)));
  return *this;
}

SubmenuBuilder& SubmenuBuilder::add_standard(StandardMenuItem kind, std::string label,
                                             std::optional<AboutInfo> about) {
  Result<StandardItem> created =
      toolkit_.standard_menu_item(kind, std::move(label), std::move(about));
  if (created) {
    entries_.emplace_back(MenuEntry(std::move(created).value()));
  } else {
    entries_.emplace_back(created.error());
  }
  return *this;
}

SubmenuBuilder& SubmenuBuilder::add_menu_separator() {
  return add_standard(StandardMenuItem::Separator, std::string());
}

Result<Submenu> SubmenuBuilder::build_submenu() && {
  if (!submenu_) return submenu_.error();
  Submenu submenu = std::move(submenu_).value();
  for (Result<MenuEntry>& entry : entries_) {
    if (!entry) return entry.error();
    submenu.entries.push_back(std::move(entry).value());
  }
  return submenu;
}

SubmenuBuilder submenu_builder(MenuToolkit& toolkit, std::string label) {
  return SubmenuBuilder(toolkit, toolkit.submenu(std::nullopt, std::move(label)));
}

SubmenuBuilder submenu_builder_with_id(MenuToolkit& toolkit, std::string id, std::string label) {
  return SubmenuBuilder(toolkit, toolkit.submenu(std::move(id), std::move(label)));
}

}  // namespace quadrivia
