// The local-page server's rules: which built-in page answers a request path, and the
// policy header that goes with it. Pure logic; the backend only moves bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/page_table.h"

namespace quadrivia {

struct ServedPage {
  std::string key;           // the key that found the page, e.g. "/index.html"
  std::string body;          // the decompressed page
  std::string content_type;  // "text/html; charset=utf-8", "text/javascript; charset=utf-8", ...
  std::optional<std::string> content_security_policy;  // only for keys ending in ".html"
};

// Tries the request path (without query), then path + ".html", path + "/index.html",
// and finally "index.html"; the first page found is served.
std::optional<ServedPage> serve_local_page(const PageTable& pages, std::string_view request_path,
                                           const std::optional<std::string>& page_policy);

}  // namespace quadrivia
