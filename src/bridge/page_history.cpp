/*
 * Keeps, per window label, the last two different finished page addresses, and after each finished
 * load pushes the current permission word into that window. PageMap's lock is held only inside its
 * own methods, and readers get copies of entries.
 */
#include "bridge/page_history.h"

#include "bridge/notification_permission.h"

namespace quadrivia {

void PageMap::record(std::string_view label, const Url& address) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(label);
  if (found == entries_.end()) {
    entries_.emplace(std::string(label), PageEntry{std::nullopt, address});
    return;
  }
  PageEntry& entry = found->second;
  // Reloading the same address leaves previous untouched, so the back fallback still points at the
  // page before.
  if (entry.current.text() == address.text()) return;
  entry.previous = std::move(entry.current);
  entry.current = address;
}

void PageMap::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(label);
  if (found != entries_.end()) entries_.erase(found);
}

std::optional<PageEntry> PageMap::entry(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(label);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

PageMap& page_map() {
  static PageMap map;
  return map;
}

void handle_page_load(const Window& window, const Url& address, PageLoadEvent event) {
  if (event != PageLoadEvent::Finished) return;
  page_map().record(window->label(), address);
  // The map's lock is released before the permission's is taken: never both at once.
  const App app = window->app();
  if (!app) return;
  // A window that is closing cannot take the script and needs no word.
  (void)window->eval_script(permission_script(current_permission(app)));
}

void forget_page_entry(std::string_view label) { page_map().forget(label); }

std::optional<Url> previous_page(std::string_view label) {
  std::optional<PageEntry> entry = page_map().entry(label);
  // A window seen only once has no previous page and gives nothing, as does an unknown label.
  if (!entry) return std::nullopt;
  return entry->previous;
}

}  // namespace quadrivia
