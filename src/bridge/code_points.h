// Text as Unicode code points: the limits and cleaning rules for what pages send count
// characters, not bytes, so a character outside the Basic Multilingual Plane counts once.
#pragma once

#include <string>
#include <string_view>

namespace quadrivia {

// Decodes UTF-8; every maximal ill-formed subsequence becomes U+FFFD, so any byte string
// (a file name from disk, a decoded query) gives a usable text.
std::u32string decode_utf8(std::string_view text);

std::string encode_utf8(std::u32string_view text);

// The same text with invalid UTF-8 replaced by U+FFFD.
inline std::string lossy_utf8(std::string_view bytes) { return encode_utf8(decode_utf8(bytes)); }

// Unicode's White_Space property.
bool is_white_space(char32_t c);

std::u32string_view trim_white_space(std::u32string_view text);

// The bidirectional embedding, override and isolate controls (U+202A-U+202E, U+2066-U+2069),
// which can make a text read differently from what it holds.
inline bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// C0 controls and DEL with the C1 controls.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace quadrivia
