// Writes the start page as the shell serves it, for tests that load it in a bare web view:
// the three built-in pages from the program's own table, and the policy header of
// "index.html", once as configured and once widened to the suite's address.
//
//   dump_start_page FOLDER
//
// FOLDER receives index.html, avvio.js, stile.css, policy-widened.txt, policy-configured.txt.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/local_page_server.h"
#include "startup/page_policy.h"
#include "startup/shell_context.h"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quadrivia;
  if (argc != 2) {
    std::cerr << "usage: dump_start_page FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  ShellContext context = build_context(LocalPages::built_in());
  const std::optional<std::string> configured =
      context.config.page_policy ? std::optional(policy_text(*context.config.page_policy))
                                 : std::nullopt;
  extend_connect_src(context);
  const std::optional<std::string> widened =
      context.config.page_policy ? std::optional(policy_text(*context.config.page_policy))
                                 : std::nullopt;

  for (const char* key : {"/index.html", "/avvio.js", "/stile.css"}) {
    const auto page = serve_local_page(context.local_pages, key, widened);
    if (!page || page->key != key || !write(folder + key, page->body)) {
      std::cerr << "dump_start_page: cannot serve or write " << key << "\n";
      return 1;
    }
  }
  const auto with_widened = serve_local_page(context.local_pages, "/index.html", widened);
  const auto with_configured = serve_local_page(context.local_pages, "/index.html", configured);
  if (!with_widened->content_security_policy || !with_configured->content_security_policy ||
      !write(folder + "/policy-widened.txt", *with_widened->content_security_policy) ||
      !write(folder + "/policy-configured.txt", *with_configured->content_security_policy)) {
    std::cerr << "dump_start_page: no policy header for index.html\n";
    return 1;
  }
  return 0;
}
