// Query text from pages (the bridge's requests): form-urlencoded pairs and the percent-decoding
// beneath them. Whatever comes in, the pairs are UTF-8, one per non-empty "&" piece, and
// they survive being written out and read again.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/text.h"
#include "platform/url.h"
#include "platform/url_detail.h"

namespace quadrivia {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string serialize(const Pairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out.push_back('&');
    url_detail::append_percent_encoded(out, name, url_detail::EncodeSet::kFormUrlencoded);
    out.push_back('=');
    url_detail::append_percent_encoded(out, value, url_detail::EncodeSet::kFormUrlencoded);
  }
  return out;
}

std::size_t non_empty_pieces(std::string_view query) {
  std::size_t count = 0;
  std::size_t length = 0;
  for (char c : query) {
    if (c == '&') {
      count += length != 0;
      length = 0;
    } else {
      ++length;
    }
  }
  return count + (length != 0);
}

std::size_t escapes(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '%' && url_detail::is_ascii_hex_digit(text[i + 1]) &&
        url_detail::is_ascii_hex_digit(text[i + 2])) {
      ++count;
      i += 2;
    }
  }
  return count;
}

}  // namespace
}  // namespace quadrivia

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  // The fuzzer's own buffer, exactly as long as the input: a read past its end is caught.
  const std::string_view input = fuzz::as_text(data, size);
  const std::string shown(input);

  const std::string decoded = url_detail::percent_decode(input);
  FUZZ_CHECK(decoded.size() == input.size() - 2 * escapes(input), shown);
  std::string every_byte_escaped;
  for (char c : decoded) {
    url_detail::append_percent_encoded_byte(every_byte_escaped, static_cast<unsigned char>(c));
  }
  FUZZ_CHECK(url_detail::percent_decode(every_byte_escaped) == decoded, shown);

  const Pairs pairs = parse_query_pairs(input);
  FUZZ_CHECK(pairs.size() == non_empty_pieces(input), shown);
  for (const auto& [name, value] : pairs) {
    FUZZ_CHECK(is_valid_utf8(name), shown);
    FUZZ_CHECK(is_valid_utf8(value), shown);
  }

  const std::string written = serialize(pairs);
  for (char c : written) {
    const bool plain = url_detail::is_ascii_alphanumeric(c) || c == '*' || c == '-' || c == '.' ||
                       c == '_' || c == '%' || c == '+' || c == '=' || c == '&';
    FUZZ_CHECK(plain, shown + " -> " + written);
  }
  FUZZ_CHECK(parse_query_pairs(written) == pairs, shown + " -> " + written);
  return 0;
}
