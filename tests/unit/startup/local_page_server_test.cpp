/*
 * Tests serve_local_page, which resolves a request path to a page from a PageTable and returns its
 * key, body, content type and optional content security policy header. RecordingTable answers from
 * a fixed map and records every key it is asked for, so a test can check the order in which
 * candidate keys are tried. HTML pages get the given policy with the table's hash sources added to
 * its script-src and style-src directives. Other pages, and every page when no policy is given,
 * get no header.
 */
#include "platform/local_page_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "build_settings.h"
#include "startup/local_pages.h"
#include "startup/product.h"
#include "unit/startup/temp_dir.h"

namespace quadrivia {
namespace {

// The directory holding the built-in page files, so served bodies can be compared byte for byte.
const std::filesystem::path LOCALE_DIR = QUADRIVIA_TEST_LOCALE_DIR;

// Answers for a fixed set of keys and records every key it was asked for.
using Pages = std::map<std::string, std::string, std::less<>>;

class RecordingTable : public PageTable {
 public:
  explicit RecordingTable(Pages pages) : pages_(std::move(pages)) {}
  std::optional<std::string> find_page(std::string_view key) const override {
    // The key is recorded before the lookup, so misses are recorded too.
    asked.emplace_back(key);
    auto found = pages_.find(key);
    if (found == pages_.end()) return std::nullopt;
    return found->second;
  }
  // Returns the same sources whatever the key.
  std::vector<PolicyHashSource> page_hash_sources(std::string_view) const override {
    return sources;
  }
  // Mutable so that the const find_page can append to it.
  mutable std::vector<std::string> asked;
  std::vector<PolicyHashSource> sources;

 private:
  Pages pages_;
};

TEST(LocalPageServer, TriesTheCandidatesInOrder) {
  const struct {
    const char* path;
    std::vector<std::string> asked;
  } cases[] = {
      {"/", {"/index.html"}},
      {"", {"/index.html"}},
      {"/index.html", {"/index.html"}},
      {"/index.html/", {"/index.html"}},
      {"/index", {"/index", "/index.html"}},
      {"index", {"/index", "/index.html"}},
      {"/guida", {"/guida", "/guida.html", "/guida/index.html"}},
      {"/sconosciuto.png",
       {"/sconosciuto.png", "/sconosciuto.png.html", "/sconosciuto.png/index.html", "/index.html"}},
      {"/avvio.js", {"/avvio.js"}},
  };
  // "" and "/" go to /index.html, a trailing slash is dropped and a missing leading slash is
  // added. Otherwise the path is tried as written, then with .html, then as a directory's
  // index.html, and finally as the start page; the search stops at the first hit. So /guida misses
  // twice, then finds /guida/index.html.
  for (const auto& c : cases) {
    // A fresh table for each case, so asked holds only that case's keys.
    RecordingTable table(
        Pages{{"/index.html", "start"}, {"/guida/index.html", "guida"}, {"/avvio.js", "script"}});
    auto served = serve_local_page(table, c.path, std::nullopt);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(table.asked, c.asked) << '"' << c.path << '"';
    // The key served is the last one asked, the one that was found.
    EXPECT_EQ(served->key, c.asked.back()) << c.path;
  }
}

TEST(LocalPageServer, NothingServedWithoutAStartPage) {
  RecordingTable table(Pages{{"/avvio.js", "script"}});
  // With no start page to fall back on, an unknown path gives nothing.
  EXPECT_EQ(serve_local_page(table, "/altro", std::nullopt), std::nullopt);
}

TEST(LocalPageServer, ServesTheBuiltInPagesWithTypes) {
  const LocalPages pages = LocalPages::built_in();
  const struct {
    const char* path;
    const char* file;
    const char* type;
  } cases[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/index", "index.html", "text/html; charset=utf-8"},
      {"/qualsiasi-altro-nome.txt", "index.html", "text/html; charset=utf-8"},
      {"/avvio.js", "avvio.js", "text/javascript; charset=utf-8"},
      {"/stile.css", "stile.css", "text/css; charset=utf-8"},
  };
  for (const auto& c : cases) {
    // Unknown names fall back to index.html, and the type follows the key's extension.
    auto served = serve_local_page(pages, c.path, std::string(CONFIGURED_CSP));
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->body, test::slurp(LOCALE_DIR / c.file)) << c.path;
    EXPECT_EQ(served->content_type, c.type) << c.path;
    // The policy header is present exactly when the served key is an HTML page.
    EXPECT_EQ(served->content_security_policy.has_value(), served->key.ends_with(".html"))
        << c.path;
  }
}

// The policy passed in already carries the suite's address; the header must add only the start
// page's script hash to script-src and keep the rest as given.
TEST(LocalPageServer, StartPagePolicyCarriesTheScriptHashAndTheSuite) {
  const LocalPages pages = LocalPages::built_in();
  const std::string widened =
      "default-src 'self'; script-src 'self'; style-src 'self'; "
      "img-src 'self' data:; connect-src 'self' " +
      std::string(QUADRIVIA_SUITE_URL) +
      "; object-src 'none'; base-uri 'none'; form-action 'none'; "
      "frame-ancestors 'none'";
  auto served = serve_local_page(pages, "/", widened);
  ASSERT_TRUE(served);
  // The hash is taken from the built-in table's first source for the start page.
  const std::string hash = pages.page_hash_sources("/index.html").at(0).text;
  EXPECT_EQ(served->content_security_policy,
            "default-src 'self'; script-src 'self' " + hash +
                "; style-src 'self'; img-src 'self' data:; connect-src 'self' " +
                std::string(QUADRIVIA_SUITE_URL) +
                "; object-src 'none'; base-uri 'none'; form-action 'none'; "
                "frame-ancestors 'none'");
}

TEST(LocalPageServer, HashSourcesGoToTheirDirectives) {
  RecordingTable table(Pages{{"/index.html", "start"}});
  // Script hashes are appended in table order to the first script-src, and the style hash to the
  // first style-src. A missing directive is added at the end with only its hashes, and a second
  // directive of the same name is left as it is.
  table.sources = {{PolicyHashSource::Kind::Script, "'sha256-s1'"},
                   {PolicyHashSource::Kind::Style, "'sha256-c1'"},
                   {PolicyHashSource::Kind::Script, "'sha256-s2'"}};
  const struct {
    const char* what;
    std::optional<std::string> policy;
    std::optional<std::string> header;
  } cases[] = {
      {"both directives present", "default-src 'self'; script-src 'self'; style-src 'none'",
       "default-src 'self'; script-src 'self' 'sha256-s1' 'sha256-s2'; "
       "style-src 'none' 'sha256-c1'"},
      {"missing directives are added", "default-src 'self'",
       "default-src 'self'; script-src 'sha256-s1' 'sha256-s2'; style-src 'sha256-c1'"},
      {"only the first directive of a name", "script-src a; script-src b",
       "script-src a 'sha256-s1' 'sha256-s2'; script-src b; style-src 'sha256-c1'"},
      {"no policy, no header", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto served = serve_local_page(table, "/", c.policy);
    ASSERT_TRUE(served) << c.what;
    EXPECT_EQ(served->content_security_policy, c.header) << c.what;
  }
}

}  // namespace
}  // namespace quadrivia
