/*
 * Tests for the built-in page table, checked against the source files in the locale folder. The
 * pages must match their files byte for byte, and lookups must match keys exactly. The entries
 * must keep table order, and a damaged stored stream must give no page at all. The tests also
 * check that duplicate keys are refused both at run time and at compile time. Last, they check
 * that every key gets the start script's hash source, with any per-page sources after the shared
 * ones.
 */
#include "startup/local_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "startup/page_hash.h"
#include "unit/startup/temp_dir.h"

namespace quadrivia {
namespace {

// The folder comes from a build macro and holds the pages the table is built from, so each
// expected page is read straight from its file.
const std::filesystem::path LOCALE_DIR = QUADRIVIA_TEST_LOCALE_DIR;

TEST(LocalPages, FindsEachPageEqualToItsSourceFile) {
  const LocalPages pages = LocalPages::built_in();
  // Keys are the file names with a leading "/", so "index.html" is looked up as "/index.html".
  for (const char* name : {"index.html", "avvio.js", "stile.css"}) {
    std::optional<std::string> page = pages.find_page(std::string("/") + name);
    ASSERT_TRUE(page) << name;
    EXPECT_EQ(*page, test::slurp(LOCALE_DIR / name)) << name;
  }
}

TEST(LocalPages, MatchesKeysExactly) {
  const LocalPages pages = LocalPages::built_in();
  // Each near miss differs in one way: a missing slash, a shorter or longer extension, capitals, a
  // trailing or doubled slash, or the empty and root keys. None of them may find a page.
  for (const char* key : {"index.html", "/index", "/INDEX.HTML", "/index.html/", "/index.htm",
                          "//index.html", "", "/", "/stile.cs", "/avvio.jsx"}) {
    EXPECT_EQ(pages.find_page(key), std::nullopt) << '"' << key << '"';
  }
}

TEST(LocalPages, ListsEntriesInTableOrderWithStoredStreams) {
  const LocalPages pages = LocalPages::built_in();
  const auto& entries = pages.each_page();
  // The expected order is neither alphabetical nor the order used above, so this pins the table's
  // own order.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "/stile.css");
  EXPECT_EQ(entries[1].key, "/index.html");
  EXPECT_EQ(entries[2].key, "/avvio.js");
  for (const StoredPage& entry : entries) {
    // Stored compressed: smaller than the page it gives.
    EXPECT_LT(entry.stream.size(), pages.find_page(entry.key)->size()) << entry.key;
  }
}

// Builds a table over copies of the real streams so each test can damage its own.
class DamagedStreams : public ::testing::Test {
 protected:
  // stream_ owns the damaged bytes while the returned table is in use, and each call replaces
  // them. The second entry only gives the table more than one key.
  std::optional<LocalPages> table_with(std::string stream) {
    stream_ = std::make_unique<std::string>(std::move(stream));
    return LocalPages::from_entries({{"/index.html", *stream_}, {"/avvio.js", "x"}}, {}, {});
  }
  // Index 1 is "/index.html" in the table order checked above.
  std::string original() const { return std::string(LocalPages::built_in().each_page()[1].stream); }
  std::unique_ptr<std::string> stream_;
};

TEST_F(DamagedStreams, GiveNoPageRatherThanAPartialOne) {
  const std::string good = original();
  std::string flipped = good;
  // XOR with a nonzero mask changes some bits of the middle byte while keeping the length.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5A);
  std::string header_damaged = good;
  header_damaged[0] = static_cast<char>(0xFF);
  const std::pair<const char*, std::string> cases[] = {
      {"truncated by one byte", good.substr(0, good.size() - 1)},
      {"truncated to half", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"bits flipped in the middle", flipped},
      {"damaged header", header_damaged},
      {"garbage after the end", good + "extra"},
  };
  for (const auto& [what, stream] : cases) {
    auto pages = table_with(stream);
    // Building the table still succeeds, so the damage may show only when the page is asked for.
    ASSERT_TRUE(pages) << what;
    EXPECT_EQ(pages->find_page("/index.html"), std::nullopt) << what;
  }
  // The undamaged copy, passed through the same path, must still give the whole page.
  auto intact = table_with(good);
  ASSERT_TRUE(intact);
  EXPECT_EQ(intact->find_page("/index.html"), test::slurp(LOCALE_DIR / "index.html"));
}

TEST(LocalPages, EqualKeysCannotFormATable) {
  // The same duplicate is refused at run time by from_entries and at compile time by
  // find_page_seed, which finds no seed.
  EXPECT_FALSE(LocalPages::from_entries({{"/a", ""}, {"/a", ""}}, {}, {}));
  constexpr std::array<std::string_view, 2> repeated = {"/a", "/a"};
  static_assert(!find_page_seed(repeated).has_value());
}

// The digest computed here by another tool, not by the build's own step.
std::string sha256_base64_of(const std::filesystem::path& file) {
  // The path is single-quoted, so spaces in it reach sha256sum as one argument.
  std::string command = "sha256sum '" + file.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char hex[65] = {};
  // The tool prints the 64 hex digits first. A failed run returns a text that can never match a
  // digest.
  if (!pipe || std::fread(hex, 1, 64, pipe.get()) != 64) return "sha256sum failed";
  std::string bytes;
  // Each pair of hex digits becomes one byte, giving the 32-byte digest.
  for (int i = 0; i < 64; i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Standard base64 with padding. The 32 bytes form 10 full groups and one group of 2, so the
  // output is 40 + 3 characters plus one "=", which is 44.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
    out += ALPHABET[(value >> 18) & 63];
    out += ALPHABET[(value >> 12) & 63];
    out += i + 1 < bytes.size() ? ALPHABET[(value >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? ALPHABET[value & 63] : '=';
  }
  return out;
}

TEST(LocalPages, EveryKeyGetsTheStartScriptsHashSource) {
  const LocalPages pages = LocalPages::built_in();
  const PolicyHashSource expected{PolicyHashSource::Kind::Script,
                                  "'sha256-" + sha256_base64_of(LOCALE_DIR / "avvio.js") + "'"};
  // "'sha256-" is 8 characters, the digest 44 and the closing quote 1, so 53 in total.
  EXPECT_EQ(expected.text.size(), 53u);
  // "/altro.html" is not a stored page, yet it still gets the shared source.
  for (const char* key : {"/index.html", "/avvio.js", "/stile.css", "/altro.html"}) {
    EXPECT_EQ(pages.page_hash_sources(key), std::vector<PolicyHashSource>{expected}) << key;
  }
}

TEST(LocalPages, PageSourcesFollowTheSharedOnes) {
  const PolicyHashSource shared{PolicyHashSource::Kind::Script, "'sha256-shared'"};
  const PolicyHashSource own{PolicyHashSource::Kind::Style, "'sha256-own'"};
  PageHashSources per_page;
  per_page["/a.html"] = {own};
  // Only "/a.html" has its own source. "/b.html" shows that a page without an entry gets the
  // shared ones alone.
  auto pages = LocalPages::from_entries({{"/a.html", ""}, {"/b.html", ""}}, {shared}, per_page);
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->page_hash_sources("/a.html"), (std::vector<PolicyHashSource>{shared, own}));
  EXPECT_EQ(pages->page_hash_sources("/b.html"), std::vector<PolicyHashSource>{shared});
}

}  // namespace
}  // namespace quadrivia
