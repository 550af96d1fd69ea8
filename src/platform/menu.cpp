#include "platform/menu.h"

#include <utility>

namespace quadrivia {

namespace {

constexpr std::string_view PRIMARY_MODIFIER = "CmdOrCtrl+";

// Length in bytes of the UTF-8 sequence that starts with this byte; 0 for a byte that
// cannot start one.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Only the one form the menu uses is readable: the primary modifier and one visible
// character. Anything else leaves the item without a shortcut.
std::optional<Accelerator> parse_accelerator(std::string_view text) {
  if (!text.starts_with(PRIMARY_MODIFIER)) return std::nullopt;
  std::string_view key = text.substr(PRIMARY_MODIFIER.size());
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key.front());
  const std::size_t length = utf8_sequence_length(lead);
  if (length == 0 || key.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(static_cast<unsigned char>(key[i]))) return std::nullopt;
  }
  // Control characters, space and DEL name no key that can be typed with the modifier.
  if (length == 1 && (lead <= 0x20 || lead == 0x7F)) return std::nullopt;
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
