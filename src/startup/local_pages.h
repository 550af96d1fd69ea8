// The table of built-in pages: the start page, its script and its style sheet, stored as
// Brotli streams made when the program is built, with the hash sources of their policy.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/page_table.h"

namespace quadrivia {

// A key such as "/index.html" and its stored stream, both fixed data of the program.
struct StoredPage {
  std::string_view key;
  std::string_view stream;
};

using PageHashSources = std::map<std::string, std::vector<PolicyHashSource>, std::less<>>;

class LocalPages final : public PageTable {
 public:
  // The pages built into the program.
  static LocalPages built_in();

  // A table over any entries, in the given order; none when two keys are equal.
  static std::optional<LocalPages> from_entries(std::vector<StoredPage> pages,
                                                std::vector<PolicyHashSource> script_hashes,
                                                PageHashSources page_script_hashes);

  void prepare_pages(const App& app) const;

  // The page decompressed into a new buffer on every call; none for an unknown key or a
  // stream that does not decode completely.
  std::optional<std::string> find_page(std::string_view key) const override;

  // The entries in table order, streams as stored.
  const std::vector<StoredPage>& each_page() const { return pages_; }

  // The sources for every HTML page, then those of this page alone.
  std::vector<PolicyHashSource> page_hash_sources(std::string_view key) const override;

 private:
  LocalPages(std::vector<StoredPage> pages, std::uint32_t seed,
             std::vector<PolicyHashSource> script_hashes, PageHashSources page_script_hashes);

  std::vector<StoredPage> pages_;
  std::uint32_t seed_ = 0;
  std::vector<std::size_t> slots_;  // slot of the perfect hash -> index in pages_
  std::vector<PolicyHashSource> script_hashes_;
  PageHashSources page_script_hashes_;
};

}  // namespace quadrivia
