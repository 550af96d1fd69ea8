// What the local-page server needs from the table of built-in pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quadrivia {

// The built-in pages are served under this scheme and host: quadrivia://localhost/index.html.
// The scheme is not special, so the host keeps the letter case in which it is written.
inline constexpr std::string_view LOCAL_SCHEME = "quadrivia";
inline constexpr std::string_view LOCAL_HOST = "localhost";

// A Content Security Policy Level 2 hash source such as 'sha256-...'.
struct PolicyHashSource {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string text;
  friend bool operator==(const PolicyHashSource&, const PolicyHashSource&) = default;
};

class PageTable {
 public:
  virtual ~PageTable() = default;
  // The decompressed page for an exact key such as "/index.html", or none.
  virtual std::optional<std::string> find_page(std::string_view key) const = 0;
  // The hash sources to add to the policy of the HTML page with this key.
  virtual std::vector<PolicyHashSource> page_hash_sources(std::string_view key) const = 0;
};

}  // namespace quadrivia
