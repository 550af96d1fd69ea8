// application/x-www-form-urlencoded parsing (URL Standard §5.1).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/url.h"
#include "platform/url_detail.h"

namespace quadrivia {
namespace {

// "+" to space, percent-decode, then UTF-8 decode without BOM (U+FFFD for ill-formed input).
std::string decode_form_component(std::string_view bytes) {
  // Plus signs become spaces before percent-decoding, so "a+b" decodes to "a b" while "%2B" stays
  // a literal "+". lossy_utf8 then turns bytes that decode to ill-formed UTF-8 into U+FFFD.
  std::string plus_replaced(bytes);
  for (char& c : plus_replaced) {
    if (c == '+') c = ' ';
  }
  return lossy_utf8(url_detail::percent_decode(plus_replaced));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_query_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> output;
  std::size_t start = 0;
  // "<=" lets the last piece after a final '&' be read. An empty query still runs once and yields
  // nothing. Empty pieces, as in "a&&b", are skipped.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view bytes = query.substr(start, end - start);
    start = end + 1;
    if (bytes.empty()) continue;
    // Only the first '=' splits, so "a=b=c" gives ("a", "b=c"). A piece with no '=' gives the
    // value "".
    const std::size_t equals = bytes.find('=');
    const std::string_view name = bytes.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : bytes.substr(equals + 1);
    output.emplace_back(decode_form_component(name), decode_form_component(value));
  }
  return output;
}

}  // namespace quadrivia
