// Internals of the URL module shared by url.cpp, url_host.cpp, url_percent.cpp and
// url_form.cpp. Not for use outside src/platform/url*.cpp and the URL unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/text.h"
#include "platform/url.h"

namespace quadrivia::url_detail {

// ---------------------------------------------------------------------------
// Percent-encoding (url_percent.cpp)

// The Standard's percent-encode sets. Each includes all code points above U+007E.
enum class EncodeSet : std::uint8_t {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kFormUrlencoded,
};

// Whether the byte (taken as the code point of the same value) is in the set. Bytes from
// 0x7F up are in every set, so a UTF-8 sequence is encoded byte by byte.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends "%XX" (upper-case hex) for byte.
void append_percent_encoded_byte(std::string& out, unsigned char byte);

// UTF-8 percent-encodes input (which must be valid UTF-8) with set, appending to out.
// kFormUrlencoded turns U+0020 into "+".
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);

// The byte-sequence percent-decoding of input.
std::string percent_decode(std::string_view input);

inline bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// ---------------------------------------------------------------------------
// Hosts (url_host.cpp)

// The host parser. input is valid UTF-8; is_opaque is "url is not special".
Result<Host> parse_host(std::string_view input, bool is_opaque);

// The domain parser with beStrict = false: ASCII domains lower-cased as they are,
// others through UTS #46 ToASCII (ICU). Failure text "domain-to-ASCII".
Result<std::string> domain_to_ascii(std::string_view domain);

// The ends-in-a-number checker (input is ASCII and not empty).
bool ends_in_a_number(std::string_view input);

// The IPv4 parser (input is ASCII).
Result<std::uint32_t> parse_ipv4(std::string_view input);

// The IPv6 parser (input without the brackets).
Result<Ipv6Host> parse_ipv6(std::string_view input);

// The host serializer, appending to out.
void append_host_text(std::string& out, const Host& host);

}  // namespace quadrivia::url_detail
