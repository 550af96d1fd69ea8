#include "bridge/url_class.h"

#include <optional>
#include <string>

#include "platform/page_table.h"

namespace quadrivia {

UrlClass classify_url(const Url& address, const Url& base) {
  const std::string& scheme = address.scheme();
  if (scheme == "http" || scheme == "https") {
    return url_origin(address) == url_origin(base) ? UrlClass::SameOrigin : UrlClass::External;
  }
  if (scheme == "blob") {
    // A blob's origin is that of the address in its path; an unparsable one is opaque.
    return url_origin(address) == url_origin(base) ? UrlClass::SameOrigin : UrlClass::Refused;
  }
  if (scheme == LOCAL_SCHEME) {
    // The scheme is not special, so the parser keeps the host's letter case as written.
    const std::optional<std::string> host = url_host(address);
    return host && *host == LOCAL_HOST ? UrlClass::LocalPage : UrlClass::Refused;
  }
  if (scheme == "about") {
    const std::string& text = address.text();
    return text == "about:blank" || text == "about:srcdoc" ? UrlClass::BlankFrame
                                                           : UrlClass::Refused;
  }
  if (scheme == "mailto" || scheme == "tel") return UrlClass::External;
  return UrlClass::Refused;
}

}  // namespace quadrivia
