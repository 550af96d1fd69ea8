/*
 * UTF-8 helpers built on ICU's macros. They validate text, decode it with each ill-formed sequence
 * turned into the replacement character, and encode it with surrogates and out-of-range values
 * replaced. A strict decimal reader sits alongside them. lossy_utf8 chains these helpers: valid
 * input comes back unchanged, and anything else is decoded and re-encoded.
 */
#include "platform/text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace quadrivia {

namespace {

const std::uint8_t* bytes_of(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

bool is_encodable(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  // Leading zeros are refused, so "0" reads but "007" does not; a number has only one accepted
  // spelling.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying: value 1844674407370955161 with digit 6 exceeds (2^64-1-6)/10 =
    // 1844674407370955160, so it gives none instead of wrapping.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool is_valid_utf8(std::string_view text) {
  const std::uint8_t* bytes = bytes_of(text);
  const std::size_t length = text.size();
  std::size_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    // U8_NEXT moves at past the sequence it reads and sets c negative when the bytes are
    // ill-formed.
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return false;
  }
  return true;
}

char32_t next_code_point(std::string_view text, std::size_t& at) {
  UChar32 c = 0;
  U8_NEXT(bytes_of(text), at, text.size(), c);
  // Even on an ill-formed sequence, at has moved forward, so decode_utf8's loop always progresses.
  return c < 0 ? REPLACEMENT_CHARACTER : static_cast<char32_t>(c);
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) out.push_back(next_code_point(text, at));
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    std::uint8_t buffer[U8_MAX_LENGTH];
    std::size_t length = 0;
    // The unchecked append would write surrogates or values past 0x10FFFF as bytes, so those are
    // swapped out first.
    U8_APPEND_UNSAFE(buffer, length, is_encodable(c) ? c : REPLACEMENT_CHARACTER);
    out.append(reinterpret_cast<const char*>(buffer), length);
  }
  return out;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return encode_utf8(decode_utf8(bytes));
}

bool is_white_space(char32_t c) {
  // Checking the range first keeps values above 0x10FFFF from becoming negative or out of range in
  // the cast to UChar32.
  return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c));
}

}  // namespace quadrivia
