// Run by the build before the program is built: checks the compiled-in QUADRIVIA_SUITE_URL
// with the program's own URL parser. A value that would stop the program at start, or that
// the parser reads as another origin than the one written (the page policy and the start
// page use the text as written), fails the build with a message naming the setting.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "build_settings.h"
#include "platform/url.h"

namespace quadrivia {
namespace {

// Development and tests run the suite on this machine over plain http.
// No IPv6 address: the page policy cannot name one.
constexpr std::array<std::string_view, 2> LOOPBACK_HOSTS = {"127.0.0.1", "localhost"};

bool is_loopback(const Url& url) {
  const std::optional<std::string> host = url_host(url);
  if (!host) return false;
  for (std::string_view loopback : LOOPBACK_HOSTS) {
    if (*host == loopback) return true;
  }
  return false;
}

// Why the setting cannot be used, or none.
std::optional<std::string> suite_url_fault(std::string_view text) {
  Result<Url> parsed = parse_url(text);
  if (!parsed) return "the URL parser refuses it (" + parsed.error().text + ")";
  const Url& url = parsed.value();
  if (url.scheme() != "https" && !(url.scheme() == "http" && is_loopback(url))) {
    return std::string(
        "must be an https address; http is accepted only for 127.0.0.1 or localhost");
  }
  const std::string origin = origin_text(url_origin(url));
  if (origin != text) {
    return "the URL parser reads it as \"" + url.text() + "\", origin \"" + origin +
           "\": write the scheme, the host and any port as the origin reads, with nothing "
           "after the host (no path, no trailing \"/\")";
  }
  return std::nullopt;
}

}  // namespace
}  // namespace quadrivia

int main() {
  const std::string_view text = quadrivia::QUADRIVIA_SUITE_URL;
  if (std::optional<std::string> fault = quadrivia::suite_url_fault(text)) {
    std::fprintf(stderr, "QUADRIVIA_SUITE_URL = \"%.*s\": %s\n", static_cast<int>(text.size()),
                 text.data(), fault->c_str());
    return 1;
  }
  return 0;
}
