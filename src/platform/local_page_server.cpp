/*
 * Picks which built-in page answers a local request and builds the policy header sent with an HTML
 * page. serve_local_page turns the path into table keys and tries them in order. The first page
 * found gets a content type from its extension. When a page policy is given, the page also gets
 * that policy split into directives, with the page's hash sources appended to script-src and
 * style-src.
 */
#include "platform/local_page_server.h"

#include <array>
#include <vector>

namespace quadrivia {

namespace {

constexpr std::string_view START_PAGE = "index.html";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Every key of the table starts with "/"; a candidate without one gets it, the final
// start-page candidate included, so an unknown path still lands on the start page.
std::string as_key(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return "/" + std::string(path);
}

std::string content_type_of(std::string_view key) {
  if (ends_with(key, ".html")) return "text/html; charset=utf-8";
  if (ends_with(key, ".js")) return "text/javascript; charset=utf-8";
  if (ends_with(key, ".css")) return "text/css; charset=utf-8";
  // Any other extension is served as opaque bytes.
  return "application/octet-stream";
}

bool is_policy_space(char c) {
  // Only these ASCII whitespace characters are trimmed or end a directive name.
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_policy_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_policy_space(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII only and independent of locale; name is compared as given, so callers pass lowercase
// names.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Directive names compare without regard to ASCII case.
bool names_directive(std::string_view directive, std::string_view name) {
  std::size_t end = 0;
  while (end < directive.size() && !is_policy_space(directive[end])) ++end;
  // The directive's first word must match in length too, so "script-src-elem" does not count as
  // "script-src".
  if (end != name.size()) return false;
  for (std::size_t i = 0; i < end; ++i) {
    if (lower(directive[i]) != name[i]) return false;
  }
  return true;
}

// Adds the sources to the first directive of that name (only the first one counts for a
// browser), or adds the directive when the policy has none.
void add_sources(std::vector<std::string>& directives, std::string_view name,
                 const std::vector<std::string>& sources) {
  // With no hashes of this kind the policy stays as written and gets no empty directive.
  if (sources.empty()) return;
  for (std::string& directive : directives) {
    if (names_directive(directive, name)) {
      for (const std::string& source : sources) directive += " " + source;
      return;
    }
  }
  // For example, a policy without style-src and one style hash ends with "style-src <hash>".
  std::string added(name);
  for (const std::string& source : sources) added += " " + source;
  directives.push_back(std::move(added));
}

std::string page_policy_header(std::string_view policy,
                               const std::vector<PolicyHashSource>& hashes) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  // Using <= lets a policy without a final ';' yield its last piece; start then passes the size
  // and the loop ends. For "a;b", start goes 0, 2, 4 and the pieces are "a" and "b".
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = trim(policy.substr(start, end - start));
    // Empty pieces, as from ";;" or a trailing ';', are dropped after trimming.
    if (!directive.empty()) directives.emplace_back(directive);
    start = end + 1;
  }

  std::vector<std::string> script_sources;
  std::vector<std::string> style_sources;
  for (const PolicyHashSource& hash : hashes) {
    (hash.kind == PolicyHashSource::Kind::Script ? script_sources : style_sources)
        .push_back(hash.text);
  }
  add_sources(directives, "script-src", script_sources);
  add_sources(directives, "style-src", style_sources);

  // The directives are rejoined with "; ", so the header comes out trimmed and without empty
  // pieces.
  std::string header;
  for (const std::string& directive : directives) {
    if (!header.empty()) header += "; ";
    header += directive;
  }
  return header;
}

}  // namespace

std::optional<ServedPage> serve_local_page(const PageTable& pages, std::string_view request_path,
                                           const std::optional<std::string>& page_policy) {
  std::string_view path = request_path;
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // A trailing slash is dropped first, so "/docs/" and "/docs" give the same key. An empty path or
  // "/" becomes "/index.html".
  const std::string base = as_key(path.empty() ? START_PAGE : path);

  // For "/docs" the keys are "/docs", "/docs.html", "/docs/index.html", then "/index.html". A path
  // the table lacks therefore still finds the start page when the table has one.
  const std::array<std::string, 4> candidates = {base, base + ".html", base + "/index.html",
                                                 as_key(START_PAGE)};
  for (const std::string& key : candidates) {
    std::optional<std::string> body = pages.find_page(key);
    if (!body) continue;
    ServedPage served{.key = key,
                      .body = std::move(*body),
                      .content_type = content_type_of(key),
                      .content_security_policy = std::nullopt};
    // Only HTML keys get a policy, and without page_policy the field stays unset rather than
    // holding an empty header.
    if (ends_with(key, ".html") && page_policy) {
      served.content_security_policy =
          page_policy_header(*page_policy, pages.page_hash_sources(key));
    }
    return served;
  }
  // Reached only when no candidate, the start page included, is in the table.
  return std::nullopt;
}

}  // namespace quadrivia
