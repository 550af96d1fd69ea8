// The built-in pages under the local scheme: quadrivia://localhost/index.html.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/page_table.h"

namespace quadrivia {

// Serves the page table on the context under LOCAL_SCHEME, HTML pages with the page
// policy as their Content-Security-Policy header.
void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const PageTable> pages,
                           std::optional<std::string> page_policy);

// The address of a built-in page, e.g. "index.html" -> "quadrivia://localhost/index.html".
std::string local_page_address(std::string_view name);

}  // namespace quadrivia
