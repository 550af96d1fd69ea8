// Percent-encoding and percent-decoding (URL Standard §1.3).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/url_detail.h"

namespace quadrivia::url_detail {
namespace {

// Each EncodeSet owns one bit of a byte, so the enum values must stay below 8 for the table.
constexpr std::uint8_t bit(EncodeSet set) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
}

constexpr bool contains(std::string_view chars, unsigned c) {
  for (char x : chars) {
    if (static_cast<unsigned char>(x) == c) return true;
  }
  return false;
}

// Membership of an ASCII code point, following the Standard's definitions one by one.
constexpr bool member(unsigned c, EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control:
      return c < 0x20 || c > 0x7E;
    case EncodeSet::kFragment:
      return member(c, EncodeSet::kC0Control) || contains(" \"<>`", c);
    case EncodeSet::kQuery:
      return member(c, EncodeSet::kC0Control) || contains(" \"#<>", c);
    case EncodeSet::kSpecialQuery:
      return member(c, EncodeSet::kQuery) || c == '\'';
    case EncodeSet::kPath:
      return member(c, EncodeSet::kQuery) || contains("?^`{}", c);
    case EncodeSet::kUserinfo:
      return member(c, EncodeSet::kPath) || contains("/:;=@[\\]|", c);
    case EncodeSet::kComponent:
      return member(c, EncodeSet::kUserinfo) || contains("$%&+,", c);
    case EncodeSet::kFormUrlencoded:
      return member(c, EncodeSet::kComponent) || contains("!'()~", c);
  }
  return true;
}

// For each ASCII byte, the sets it belongs to (one bit per EncodeSet).
constexpr std::array<std::uint8_t, 128> make_set_table() {
  std::array<std::uint8_t, 128> table{};
  for (unsigned c = 0; c < 128; ++c) {
    // Loops from 0 to kFormUrlencoded, so the enumerators must run contiguously from 0 with that
    // one last.
    for (unsigned s = 0; s <= static_cast<unsigned>(EncodeSet::kFormUrlencoded); ++s) {
      if (member(c, static_cast<EncodeSet>(s))) table[c] |= bit(static_cast<EncodeSet>(s));
    }
  }
  return table;
}

// The table is built by the compiler, so no code runs at startup.
constexpr std::array<std::uint8_t, 128> kSetTable = make_set_table();

constexpr char kUpperHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // Every non-ASCII byte is encoded in every set.
  if (byte >= 0x80) return true;
  return (kSetTable[byte] & bit(set)) != 0;
}

void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  out.push_back('%');
  // Upper-case hex, so 0x7F is written "%7F".
  out.push_back(kUpperHex[byte >> 4]);
  out.push_back(kUpperHex[byte & 0x0F]);
}

void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  const bool space_as_plus = set == EncodeSet::kFormUrlencoded;
  for (char ch : input) {
    const auto byte = static_cast<unsigned char>(ch);
    // Only the form set writes a space as '+': "a b" becomes "a+b" there but "a%20b" in the
    // component set.
    if (space_as_plus && byte == ' ') {
      out.push_back('+');
    } else if (in_encode_set(byte, set)) {
      append_percent_encoded_byte(out, byte);
    } else {
      out.push_back(ch);
    }
  }
}

std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // A '%' is decoded only when two hex digits follow, otherwise it is copied, so "%41%2" gives
    // "A%2".
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      output.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      output.push_back(c);
    }
  }
  return output;
}

}  // namespace quadrivia::url_detail
