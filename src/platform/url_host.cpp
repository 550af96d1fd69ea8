// Hosts (URL Standard §3): the host parser with IDNA (UTS #46 through ICU), the IPv4 and
// IPv6 parsers, the opaque-host parser, and the host serializer.
#include <unicode/uidna.h>
#include <unicode/utypes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/url.h"
#include "platform/url_detail.h"

namespace quadrivia {
namespace url_detail {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7F;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The UTS #46 processor with the domain parser's relaxed parameters (beStrict = false):
// CheckBidi, CheckJoiners, nontransitional, no STD3 rules. CheckHyphens and
// VerifyDnsLength are false: their errors are masked out below. ICU objects of this kind
// are immutable and safe to share between threads once made.
const UIDNA* uts46() {
  // Made once, on the first call, through the thread-safe initialization of a function-local
  // static. Every later call returns the same pointer.
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    const std::uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                  UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
    UIDNA* made = uidna_openUTS46(options, &status);
    // On failure the null pointer is kept for good, and unicode_to_ascii then rejects every
    // non-ASCII domain.
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return idna;
}

// Errors ICU records for checks that the relaxed domain parser turns off: CheckHyphens
// (leading, trailing, "--" in positions 3 and 4) and VerifyDnsLength (empty labels,
// label and domain length).
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

Error domain_error() { return Error{"domain-to-ASCII"}; }

// Compares the first four bytes, with 'x' and 'n' in either case, so "XN--abc" counts. A label
// shorter than four bytes never does.
bool starts_with_ace_prefix(std::string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

// With CheckHyphens off, a label must still not begin with "xn--" once decoded, so Punycode
// cannot smuggle in a second "xn--" label. ICU reports that only as the hyphen error masked
// below, so the Punycode labels of the result are decoded again and looked at.
bool hides_an_ace_prefix(const UIDNA* idna, std::string_view ascii_domain) {
  // Walks the labels between dots. A trailing dot yields one last empty label, which the prefix
  // test skips.
  std::size_t start = 0;
  while (start <= ascii_domain.size()) {
    std::size_t end = ascii_domain.find('.', start);
    if (end == std::string_view::npos) end = ascii_domain.size();
    const std::string_view label = ascii_domain.substr(start, end - start);
    // Stepping past the dot before the prefix test keeps the loop advancing when a label is
    // skipped. After the last label, start exceeds the size and the loop ends.
    start = end + 1;
    if (!starts_with_ace_prefix(label)) continue;
    // Each decoded code point takes at least one character of the label, and at most four
    // bytes of UTF-8.
    std::string decoded(label.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length = uidna_labelToUnicodeUTF8(
        idna, label.data(), static_cast<std::int32_t>(label.size()), decoded.data(),
        static_cast<std::int32_t>(decoded.size()), &info, &status);
    // A label ICU cannot decode is treated as hiding a prefix, so the whole domain fails.
    if (U_FAILURE(status)) return true;
    decoded.resize(static_cast<std::size_t>(length));
    if (starts_with_ace_prefix(decoded)) return true;
  }
  return false;
}

// Unicode ToASCII with the relaxed parameters; input is valid UTF-8.
Result<std::string> unicode_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  // The size bound keeps domain.size() * 2 + 64, and every length cast to int32_t for ICU, within
  // range.
  if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return domain_error();
  }
  // This is only a first guess at the output size, since each non-ASCII label grows into "xn--"
  // plus its Punycode.
  std::string output(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length = uidna_nameToASCII_UTF8(
        idna, domain.data(), static_cast<std::int32_t>(domain.size()), output.data(),
        static_cast<std::int32_t>(output.size()), &info, &status);
    // On overflow ICU returns the length it needs, so the buffer is resized to that plus one and
    // the call is made once more. A second overflow leaves the loop and reaches the final error.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      output.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return domain_error();
    // Any error outside the masked hyphen and length checks, such as a Bidi or joiner failure,
    // rejects the domain.
    if ((info.errors & ~kIgnoredIdnaErrors) != 0) return domain_error();
    output.resize(static_cast<std::size_t>(length));
    // With the hyphen bit clear no label can hide a prefix, so the second decoding runs only when
    // it is set.
    if ((info.errors & UIDNA_ERROR_HYPHEN_3_4) != 0 && hides_an_ace_prefix(idna, output)) {
      return domain_error();
    }
    return output;
  }
  return domain_error();
}

// The IPv4 number parser. Values are saturated just above 2^32: every decision the IPv4
// parser makes with them compares against at most 2^32.
constexpr std::uint64_t kIpv4NumberCap = (std::uint64_t{1} << 33);

// When ok is false the part is no number at all, and value is unused.
struct Ipv4Number {
  bool ok = false;
  std::uint64_t value = 0;
};

// Picks the radix as the Standard does: "0x" or "0X" means hex, any other leading '0' followed by
// more means octal, else decimal. So "0x1F" gives 31, "017" gives 15, "0" gives 0, and "09" fails
// because 9 is no octal digit.
Ipv4Number parse_ipv4_number(std::string_view input) {
  if (input.empty()) return {};
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" or "0X" is a valid zero.
  if (input.empty()) return {true, 0};
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return {};
      digit = static_cast<unsigned>(hex_value(c));
    } else {
      // The bound '0' + radix lets only '0'..'7' through in octal and '0'..'9' in decimal.
      if (c < '0' || c >= static_cast<char>('0' + radix)) return {};
      digit = static_cast<unsigned>(c - '0');
    }
    value = value * radix + digit;
    // Saturating at every step keeps value * 16 + 15 far below 2^64, because value never exceeds
    // 2^33 before the multiplication.
    if (value > kIpv4NumberCap) value = kIpv4NumberCap;
  }
  return {true, value};
}

// The opaque-host parser; input is valid UTF-8.
Result<Host> parse_opaque_host(std::string_view input) {
  // Forbidden bytes are checked on the raw input, before encoding. '%' is not among them, so
  // existing escapes pass through unchanged.
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
      return Error{"host-invalid-code-point"};
    }
  }
  // An empty input becomes the empty host, not an empty opaque host.
  if (input.empty()) return Host{EmptyHost{}};
  std::string text;
  text.reserve(input.size());
  // C0 controls, DEL and every byte of 0x80 or more become %XX, while other ASCII bytes are
  // copied.
  append_percent_encoded(text, input, EncodeSet::kC0Control);
  return Host{OpaqueHost{std::move(text)}};
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

// Finds the IPv6 address compressed piece index, or -1.
int compressed_piece_index(const std::array<std::uint16_t, 8>& pieces) {
  // longest_size starts at 1, so a single zero piece never compresses, and the strict comparisons
  // keep the first of equal runs. For pieces 1,0,0,2,0,0,0,3 the runs are 2 long at index 1 and 3
  // long at index 4, so 4 is returned.
  int longest_index = -1;
  int longest_size = 1;
  int found_index = -1;
  int found_size = 0;
  for (int i = 0; i < 8; ++i) {
    if (pieces[static_cast<std::size_t>(i)] != 0) {
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index = -1;
      found_size = 0;
    } else {
      if (found_index == -1) found_index = i;
      ++found_size;
    }
  }
  // A run reaching the last piece is never closed by a nonzero piece, so it is compared here.
  if (found_size > longest_size) return found_index;
  return longest_index;
}

void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& pieces) {
  static constexpr char kLowerHex[] = "0123456789abcdef";
  const int compress = compressed_piece_index(pieces);
  // While set, ignore0 skips the rest of the compressed zero run, and the first nonzero piece
  // clears it.
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    const std::uint16_t piece = pieces[static_cast<std::size_t>(i)];
    if (ignore0 && piece == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // At index 0 both colons are written, while elsewhere the preceding piece already wrote one.
      // So 1,0,0,0,0,0,0,0 gives "1::" and eight zeros give "::".
      out += (i == 0) ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zero digits are dropped, but the last digit is always written, so 0x0db8 becomes
      // "db8" and 0 becomes "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kLowerHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

}  // namespace

// ASCII input never reaches ICU, so ToASCII mapping and checks apply only to domains with a
// non-ASCII byte. Both paths then face the empty and forbidden-code-point tests.
Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    // The Standard keeps ASCII domains as they are, lower-cased, whatever ToASCII says.
    result.reserve(domain.size());
    for (char c : domain) result.push_back(ascii_lower(c));
  } else {
    Result<std::string> converted = unicode_to_ascii(domain);
    if (!converted) return converted.error();
    result = std::move(converted).value();
  }
  // An empty result fails, whether the input was empty or ToASCII mapped everything away.
  if (result.empty()) return domain_error();
  // This runs after percent-decoding and mapping, so a '%' exposed by decoding still fails. For
  // example, "a%2525" decodes to "a%25" and is rejected.
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return domain_error();
  }
  return result;
}

// Decides whether a domain goes to the IPv4 parser. One trailing dot is ignored, then the last
// label must be all decimal digits or parse as an IPv4 number. So "a.b.1." and "x.0x1f" qualify,
// while "a.b", "a.1.b" and "a.." do not.
bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) {
    if (!is_ascii_digit(c)) {
      all_digits = false;
      break;
    }
  }
  // The digit test comes first, so a label such as "09" still counts even though it fails as an
  // octal number. parse_ipv4 then rejects the whole host.
  if (all_digits) return true;
  return parse_ipv4_number(last).ok;
}

// Splits on dots into at most four parts and parses each with the radix rules. Every part but the
// last must fit a byte, and the last fills the remaining bytes.
Result<std::uint32_t> parse_ipv4(std::string_view input) {
  std::array<std::string_view, 4> parts{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const bool is_last = dot == std::string_view::npos;
    // A trailing empty part is dropped (IPv4-empty-part, not a failure), unless it is the only
    // part.
    if (!(is_last && part.empty() && count > 0)) {
      if (count == 4) return Error{"IPv4-too-many-parts"};
      parts[count++] = part;
    }
    if (is_last) break;
    start = dot + 1;
  }
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const Ipv4Number number = parse_ipv4_number(parts[i]);
    // An empty middle part, as in "1..2", fails here, since an empty string is no number.
    if (!number.ok) return Error{"IPv4-non-numeric-part"};
    numbers[i] = number.value;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return Error{"IPv4-out-of-range-part"};
  }
  // With count parts the last may use 5 - count bytes: a single part may reach 2^32 - 1, and four
  // parts allow 255. count is at least 1, because the first part is always kept.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return Error{"IPv4-out-of-range-part"};
  std::uint64_t ipv4 = numbers[count - 1];
  // For example, "192.168.1" gives (192 << 24) + (168 << 16) + 1, which is 0xC0A80001.
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

Result<Ipv6Host> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  const std::size_t n = input.size();
  // c() and at() yield the byte at a position, or -1 past the end, so every read past the input
  // ends its loop.
  const auto c = [&]() -> int {
    return pointer < n ? static_cast<unsigned char>(input[pointer]) : -1;
  };
  const auto at = [&](std::size_t k) -> int {
    return k < n ? static_cast<unsigned char>(input[k]) : -1;
  };

  // A leading ':' must begin "::". compress then records piece index 1, where the zero run will be
  // inserted.
  if (c() == ':') {
    if (at(pointer + 1) != ':') return Error{"IPv6-invalid-compression"};
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (c() != -1) {
    if (piece_index == 8) return Error{"IPv6-too-many-pieces"};
    if (c() == ':') {
      if (compress != -1) return Error{"IPv6-multiple-compression"};
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits are read. A fifth is neither ':' nor the end, so it fails below as
    // an invalid code point.
    while (length < 4 && is_ascii_hex_digit(c())) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(c()));
      ++pointer;
      ++length;
    }
    if (c() == '.') {
      if (length == 0) return Error{"IPv4-in-IPv6-invalid-code-point"};
      // The hex digits just read were really the first decimal number, so the pointer goes back to
      // reread them.
      pointer -= length;
      // The IPv4 tail fills two pieces, so it must start at piece 6 or earlier.
      if (piece_index > 6) return Error{"IPv4-in-IPv6-too-many-pieces"};
      int numbers_seen = 0;
      while (c() != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return Error{"IPv4-in-IPv6-invalid-code-point"};
          }
        }
        if (!is_ascii_digit(c())) return Error{"IPv4-in-IPv6-invalid-code-point"};
        while (is_ascii_digit(c())) {
          const int number = c() - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return Error{"IPv4-in-IPv6-invalid-code-point"};
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return Error{"IPv4-in-IPv6-out-of-range-part"};
          ++pointer;
        }
        auto& piece = address[static_cast<std::size_t>(piece_index)];
        // Two numbers make one piece: 192 and then 168 leave 0xC0A8.
        piece = static_cast<std::uint16_t>(piece * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return Error{"IPv4-in-IPv6-too-few-parts"};
      // The IPv4 tail ends the address, so nothing may follow it.
      break;
    }
    if (c() == ':') {
      ++pointer;
      // A single trailing ':', as in "1:", leaves no piece to read, so it fails.
      if (c() == -1) return Error{"IPv6-invalid-code-point"};
    } else if (c() != -1) {
      return Error{"IPv6-invalid-code-point"};
    }
    address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // Moves the pieces after compress to the end, leaving zeros between. For "1::2" the parse
    // leaves 1,2 with compress 1 and piece_index 2, and one swap of pieces 7 and 1 gives
    // 1,0,0,0,0,0,0,2.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece_index)],
                address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return Error{"IPv6-too-few-pieces"};
  }
  return Ipv6Host{address};
}

// Bracketed input goes to the IPv6 parser whatever is_opaque says. Otherwise opaque hosts skip
// decoding and IDNA, while domains are percent-decoded, mapped by ToASCII and, if they end in a
// number, must form a valid IPv4 address.
Result<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or a missing ']' fails, and "[]" reaches parse_ipv6 as empty input, which has too
    // few pieces.
    if (input.size() < 2 || input.back() != ']') return Error{"IPv6-unclosed"};
    Result<Ipv6Host> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return address.error();
    return Host{address.value()};
  }
  if (is_opaque) return parse_opaque_host(input);

  // UTF-8 decode without BOM of the percent-decoding. Ill-formed UTF-8 would decode to
  // U+FFFD, which ToASCII rejects, so it fails right away.
  const std::string domain = percent_decode(input);
  if (!is_valid_utf8(domain)) return domain_error();
  Result<std::string> ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return ascii_domain.error();
  // Once the last label looks numeric there is no fallback to a domain, so "foo.1" fails because
  // "foo" is no number.
  if (ends_in_a_number(ascii_domain.value())) {
    Result<std::uint32_t> address = parse_ipv4(ascii_domain.value());
    if (!address) return address.error();
    return Host{Ipv4Host{address.value()}};
  }
  return Host{DomainHost{std::move(ascii_domain).value()}};
}

// Appends the serialized host with no separators around it. An EmptyHost matches no branch and
// appends nothing.
void append_host_text(std::string& out, const Host& host) {
  if (const auto* domain = std::get_if<DomainHost>(&host)) {
    out += domain->name;
  } else if (const auto* ipv4 = std::get_if<Ipv4Host>(&host)) {
    append_ipv4(out, ipv4->address);
  } else if (const auto* ipv6 = std::get_if<Ipv6Host>(&host)) {
    out.push_back('[');
    append_ipv6(out, ipv6->pieces);
    out.push_back(']');
  } else if (const auto* opaque = std::get_if<OpaqueHost>(&host)) {
    out += opaque->text;
  }
}

}  // namespace url_detail

std::string host_text(const Host& host) {
  std::string out;
  url_detail::append_host_text(out, host);
  return out;
}

}  // namespace quadrivia
