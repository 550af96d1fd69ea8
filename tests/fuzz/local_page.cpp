// The local scheme answers any path a page asks for with one of the built-in pages: the one
// whose key the path names, else the start page. Never anything else, never a page cut
// short, and the policy header only on HTML pages.
#include <map>
#include <string>

#include "fuzz_support.h"
#include "platform/local_page_server.h"
#include "startup/local_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  static const LocalPages pages = LocalPages::built_in();
  static const std::map<std::string, std::string, std::less<>> known = [] {
    std::map<std::string, std::string, std::less<>> made;
    for (const auto& entry : pages.each_page()) {
      made.emplace(std::string(entry.key), pages.find_page(entry.key).value());
    }
    return made;
  }();

  // "path" or "path NUL policy".
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t split = input.find('\0');
  const std::string_view path = input.substr(0, split);
  const std::optional<std::string> policy =
      split == std::string_view::npos ? std::nullopt
                                      : std::optional<std::string>(input.substr(split + 1));
  const std::string shown = fuzz::quoted(input);

  const std::optional<std::string> found = pages.find_page(path);
  const auto known_page = known.find(path);
  FUZZ_CHECK(found.has_value() == (known_page != known.end()), shown);
  if (found) FUZZ_CHECK(*found == known_page->second, shown);

  const std::optional<ServedPage> served = serve_local_page(pages, path, policy);
  FUZZ_CHECK(served.has_value(), shown + ": the start page is always there");
  const auto page = known.find(served->key);
  FUZZ_CHECK(page != known.end(), shown + " served " + served->key);
  FUZZ_CHECK(served->body == page->second, shown + " served " + served->key);
  if (served->key != "/index.html") {
    // Only a path that names the page (with ".html", "/index.html" or a final "/") finds it.
    std::string_view asked = path;
    if (!asked.empty() && asked.back() == '/') asked.remove_suffix(1);
    const std::string key = (!asked.empty() && asked.front() == '/') ? std::string(asked)
                                                                      : "/" + std::string(asked);
    FUZZ_CHECK(served->key == key || served->key == key + ".html" ||
                   served->key == key + "/index.html",
               shown + " served " + served->key);
  }
  const bool html = served->key.ends_with(".html");
  FUZZ_CHECK(served->content_security_policy.has_value() == (html && policy.has_value()),
             shown + " served " + served->key);
  if (html) FUZZ_CHECK(served->content_type == "text/html; charset=utf-8", shown);
  if (served->content_security_policy) {
    const std::string& header = *served->content_security_policy;
    for (const PolicyHashSource& source : pages.page_hash_sources(served->key)) {
      FUZZ_CHECK(header.find(source.text) != std::string::npos, shown + " -> " + header);
    }
    // The header adds only the hash sources: no line break the policy did not hold.
    if (policy->find_first_of("\r\n") == std::string::npos) {
      FUZZ_CHECK(header.find_first_of("\r\n") == std::string::npos, shown + " -> " + header);
    }
  }
  return 0;
}
