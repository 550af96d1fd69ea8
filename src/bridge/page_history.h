// Per window, the page whose load finished last and the one before it, for the back
// command's fallback; and the permission word pushed into every freshly loaded page.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

// A window's last finished page and the one before it.
struct PageEntry {
  std::optional<Url> previous;  // never the same text as current
  Url current;
};

// Window label -> PageEntry, behind its own lock.
class PageMap {
 public:
  PageMap() = default;
  PageMap(const PageMap&) = delete;
  PageMap& operator=(const PageMap&) = delete;

  // A different address (compared as full text) shifts current into previous.
  void record(std::string_view label, const Url& address);
  void forget(std::string_view label);
  std::optional<PageEntry> entry(std::string_view label) const;

 private:
  friend void reset_bridge_state_for_tests();
  mutable std::mutex mutex_;
  std::map<std::string, PageEntry, std::less<>> entries_;
};

PageMap& page_map();

// Started loads are ignored; a finished one is recorded and gets the permission word.
void handle_page_load(const Window& window, const Url& address, PageLoadEvent event);

// The window is gone; its label is never reused.
void forget_page_entry(std::string_view label);

// A copy of the window's previous page, if any.
std::optional<Url> previous_page(std::string_view label);

}  // namespace quadrivia
